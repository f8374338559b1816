# Warnings for our own code only; Qt and QScintilla come in as system headers.
add_library(lumvue_warnings INTERFACE)
target_compile_options(lumvue_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wformat=2 -Werror)
