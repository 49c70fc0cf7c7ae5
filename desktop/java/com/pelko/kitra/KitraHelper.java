package com.pelko.kitra;

import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;

/**
 * The app's helper class as the desktop build has it. What a phone would hand
 * to analytics, the ad network, the vibrator or the activity becomes one event
 * for the host's event log: a JSON object on one line,
 *
 * <pre>
 *   {"type":"analytics","event":E}                      (an event without a pair)
 *   {"type":"analytics","event":E,"key":K,"value":V}
 *   {"type":"ad","position":P}
 *   {"type":"ad"}                                       (an interstitial without a position)
 *   {"type":"vibrate","length":L}
 *   {"type":"exit"}
 * </pre>
 *
 * Where the lines go: to the sink installed with {@link #setEventSink}, else
 * to the file named by the system property "gunsim.eventLog" (appended to, one
 * flushed line per event; a host that creates the VM itself passes
 * -Dgunsim.eventLog=PATH and reads that file), else to standard output. Every
 * character outside ASCII is written as a JSON escape (backslash, u, four hex
 * digits), so the lines read the same whatever the platform's default charset.
 *
 * The app's version code comes from the system property "gunsim.appVersion"
 * (default 10, a new player).
 */
public final class KitraHelper {
    /** Receives each event as one JSON object, without a line end. */
    @FunctionalInterface
    public interface EventSink {
        void accept(String jsonLine);
    }

    public static final String EVENT_LOG_PROPERTY = "gunsim.eventLog";
    public static final String APP_VERSION_PROPERTY = "gunsim.appVersion";
    public static final int DEFAULT_APP_VERSION = 10;

    private static volatile EventSink sink = null;
    private static final Map<String, String> strings = new ConcurrentHashMap<>();
    private static String openLogPath = null;
    private static PrintStream openLog = null;

    private KitraHelper() {}

    /** Installs a sink for the events; null goes back to the property file or standard output. */
    public static void setEventSink(EventSink newSink) {
        sink = newSink;
    }

    // ---- what the game calls ----

    public static void umengCount(String event) {
        emit(new Json().put("type", "analytics").put("event", event));
    }

    public static void umengCount(String event, String key, String value) {
        emit(new Json().put("type", "analytics").put("event", event).put("key", key).put("value", value));
    }

    /** There are no ads on the desktop: the request is logged and no ad is shown. */
    public static boolean showIntersitialAtPos(String position) {
        emit(new Json().put("type", "ad").put("position", position));
        return false;
    }

    public static void vibrate(int length) {
        emit(new Json().put("type", "vibrate").put("length", length));
    }

    /** Leaving is the host's decision: it sees the request in the event log. */
    public static void onExit() {
        emit(new Json().put("type", "exit"));
    }

    public static int getAppVersion() {
        return Integer.getInteger(APP_VERSION_PROPERTY, DEFAULT_APP_VERSION);
    }

    // ---- part of the helper's interface, without a caller in the game ----

    public static int getConfigInt(String key, int defaultValue) {
        return defaultValue;  // no remote configuration on the desktop
    }

    public static boolean getConfigBool(String key, boolean defaultValue) {
        return defaultValue;
    }

    public static String getConfigString(String key, String defaultValue) {
        return defaultValue;
    }

    /** A store for the run's lifetime, so that what was set reads back. */
    public static String getStringWithKey(String key, String defaultValue) {
        if (key == null) return defaultValue;
        return strings.getOrDefault(key, defaultValue);
    }

    public static void setStringWithKey(String key, String value) {
        if (key == null) return;
        if (value == null) {
            strings.remove(key);
        } else {
            strings.put(key, value);
        }
    }

    /** An interstitial without a position: an ad request like the others. */
    public static void showIntersitial() {
        emit(new Json().put("type", "ad"));
    }

    public static boolean canVibrate() {
        return false;
    }

    public static boolean isPackageIsInstatlled(String packageName) {
        return false;
    }

    // Store, sharing and wallpaper screens have no desktop counterpart.
    public static void rateUs() {}

    public static void shareThisApp() {}

    public static void downloadImage(String a, String b, String c) {}

    public static void openSubApp(String s) {}

    public static void openMarketForApp(String s) {}

    public static void openWallpaperSetting(String s) {}

    // ---- the event log ----

    private static void emit(Json event) {
        String line = event.toString();
        EventSink installed = sink;
        if (installed != null) {
            installed.accept(line);
        } else {
            writeDefault(line);
        }
    }

    // The property is read on every event so that a host may set or move the log at any time.
    private static synchronized void writeDefault(String line) {
        String path = System.getProperty(EVENT_LOG_PROPERTY);
        PrintStream out = (path == null || path.isEmpty()) ? System.out : logFile(path);
        out.println(line);
        out.flush();
    }

    private static PrintStream logFile(String path) {
        if (!path.equals(openLogPath)) {
            if (openLog != null) openLog.close();
            openLog = null;
            openLogPath = path;
            try {
                OutputStream file = new FileOutputStream(path, true);
                openLog = new PrintStream(file, true, StandardCharsets.US_ASCII);
            } catch (IOException e) {
                System.err.println("KitraHelper: cannot open the event log " + path + ": " + e.getMessage());
            }
        }
        return openLog != null ? openLog : System.out;
    }

    /** A flat JSON object, written in the order its members were put. */
    private static final class Json {
        private final StringBuilder text = new StringBuilder("{");

        Json put(String name, String value) {
            member(name);
            if (value == null) {
                text.append("null");
            } else {
                quote(value);
            }
            return this;
        }

        Json put(String name, int value) {
            member(name);
            text.append(value);
            return this;
        }

        private void member(String name) {
            if (text.length() > 1) text.append(',');
            quote(name);
            text.append(':');
        }

        private void quote(String s) {
            text.append('"');
            for (int i = 0; i < s.length(); i++) {
                char c = s.charAt(i);
                if (c == '"' || c == '\\') {
                    text.append('\\').append(c);
                } else if (c >= 0x20 && c < 0x7F) {
                    text.append(c);
                } else {
                    text.append(String.format("\\u%04x", (int) c));
                }
            }
            text.append('"');
        }

        @Override
        public String toString() {
            return text + "}";
        }
    }
}
