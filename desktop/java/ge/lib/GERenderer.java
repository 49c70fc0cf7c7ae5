package ge.lib;

/**
 * The engine's Java renderer class, as far as the native archive reader needs it:
 * the app's package name (which keys every archive) and the two queries that
 * locate a packed file inside its archive.
 */
public final class GERenderer {
    /** The package name used when the host does not set "gunsim.package". */
    public static final String DEFAULT_PACKAGE_NAME = "com.pelko.kitra";

    private GERenderer() {
    }

    public static String getPackageName() {
        return System.getProperty("gunsim.package", DEFAULT_PACKAGE_NAME);
    }

    /** The archive that holds the file with this base name, or null. */
    public static native String nativeGetTarName(String name);

    /** "start,len" of the file with this base name in its archive, or null. */
    public static native String nativeGetOffsetAndLen(String name);
}
