add_library(ge_warnings INTERFACE)
target_compile_options(ge_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)
