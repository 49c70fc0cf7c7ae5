#pragma once
// What the app's start-up does on every platform, once, before the engine
// starts: the application object is made. A phone's (and the desktop's) Java
// calls it through the native start-up hook; a browser's host calls it.

void startApplication();
