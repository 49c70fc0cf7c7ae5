package com.pelko.kitra;

import java.util.ArrayList;
import java.util.List;

/**
 * The recording stand-in for the app's helper: every call is kept with its
 * arguments (strings exactly as they arrived, null kept as null) until the
 * native test takes them, and every result comes from a field the test sets.
 */
public final class KitraHelper {
    public static int intAnswer = 0;
    public static boolean boolAnswer = false;
    public static String stringAnswer = "";
    public static int appVersion = 10;
    /** When set, the next call is recorded and then throws (the flag clears itself). */
    public static boolean throwNext = false;

    private static final List<String[]> calls = new ArrayList<>();

    private KitraHelper() {}

    private static synchronized void record(String... call) {
        calls.add(call);
        if (throwNext) {
            throwNext = false;
            throw new IllegalStateException("thrown on request in " + call[0]);
        }
    }

    /** Hands over everything recorded so far: per call, the method name, then its arguments. */
    public static synchronized String[][] takeCalls() {
        String[][] taken = calls.toArray(new String[0][]);
        calls.clear();
        return taken;
    }

    public static int getConfigInt(String key, int defaultValue) {
        record("getConfigInt", key, Integer.toString(defaultValue));
        return intAnswer;
    }

    public static boolean getConfigBool(String key, boolean defaultValue) {
        record("getConfigBool", key, Boolean.toString(defaultValue));
        return boolAnswer;
    }

    public static String getConfigString(String key, String defaultValue) {
        record("getConfigString", key, defaultValue);
        return stringAnswer;
    }

    public static String getStringWithKey(String key, String defaultValue) {
        record("getStringWithKey", key, defaultValue);
        return stringAnswer;
    }

    public static void setStringWithKey(String first, String second) {
        record("setStringWithKey", first, second);
    }

    public static void rateUs() {
        record("rateUs");
    }

    public static void shareThisApp() {
        record("shareThisApp");
    }

    public static void onExit() {
        record("onExit");
    }

    public static void umengCount(String event) {
        record("umengCount", event);
    }

    public static void umengCount(String event, String key, String value) {
        record("umengCount", event, key, value);
    }

    public static void showIntersitial() {
        record("showIntersitial");
    }

    public static boolean showIntersitialAtPos(String position) {
        record("showIntersitialAtPos", position);
        return boolAnswer;
    }

    public static boolean isPackageIsInstatlled(String packageName) {
        record("isPackageIsInstatlled", packageName);
        return boolAnswer;
    }

    public static void downloadImage(String a, String b, String c) {
        record("downloadImage", a, b, c);
    }

    public static void openSubApp(String s) {
        record("openSubApp", s);
    }

    public static void openMarketForApp(String s) {
        record("openMarketForApp", s);
    }

    public static void openWallpaperSetting(String s) {
        record("openWallpaperSetting", s);
    }

    public static boolean canVibrate() {
        record("canVibrate");
        return boolAnswer;
    }

    public static void vibrate(int length) {
        record("vibrate", Integer.toString(length));
    }

    public static int getAppVersion() {
        record("getAppVersion");
        return appVersion;
    }
}
