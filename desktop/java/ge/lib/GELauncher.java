package ge.lib;

import com.pelko.kitra.KitraHelper;

/**
 * What the app's activity does on a phone, for the desktop host: load the
 * game's library and call its native start-up hook, so that the start-up path
 * that ships is the one the host runs.
 *
 * <p>The host creates the VM, registers {@link #nativeOnEvent} itself and then
 * calls {@link #start}. Every event the helper class would hand to analytics,
 * the ad network, the vibrator or the activity goes to the host in the order
 * it happened, so the host can log it with its frame number and act on the
 * exit request.
 */
public final class GELauncher {
    /** The game's library, found on java.library.path. */
    public static final String LIBRARY_NAME = "gunsim_native";

    private GELauncher() {
    }

    public static void start() {
        System.loadLibrary(LIBRARY_NAME);
        KitraHelper.setEventSink(new NativeSink());
        nativeStartup();
    }

    /**
     * A class rather than a method reference: the VM's first lambda costs a
     * few milliseconds of bootstrapping at every launch.
     */
    private static final class NativeSink implements KitraHelper.EventSink {
        @Override
        public void accept(String jsonLine) {
            nativeOnEvent(jsonLine);
        }
    }

    /** The game's start-up hook: creates the application object. */
    private static native void nativeStartup();

    /** The host's event log: one JSON object, without a line end. */
    private static native void nativeOnEvent(String jsonLine);
}
