#pragma once
// The application base class. Constructing one registers it as the
// process-wide application; the host calls its hooks.

namespace ge {

class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The registered application, or null.
  static Application* getInstance();

  // The four hooks, in the order of the engine's virtual slots.
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;
  virtual void initGLContextAttrs() {}
};

}  // namespace ge
