#include "JavaVmOptions.h"

namespace gunsim {

std::vector<std::string> javaVmOptions(const JavaConfig& config) {
  std::vector<std::string> texts = {
      "-Djava.class.path=" + config.classPath,
      "-Djava.library.path=" + config.libraryPath,
      "-Dgunsim.appVersion=" + std::to_string(config.appVersion),
      // The host owns SIGINT and SIGTERM, so it can end a run cleanly.
      "-Xrs",
      // The JDK's class-data archive keeps its prebuilt module graph and heap
      // objects only for this collector: with another the VM builds them at
      // every start (about 10 ms).
      "-XX:+UseG1GC",
      "-Xmx64m",
      // A helper class, not an application: its few calls are interpreted,
      // and the VM starts no compiler threads and no code cache for them.
      "-Xint",
      "-XX:-UsePerfData",
  };
  if (config.packageName) texts.push_back("-Dgunsim.package=" + *config.packageName);
  return texts;
}

}  // namespace gunsim
