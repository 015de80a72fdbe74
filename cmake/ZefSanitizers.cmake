# The sanitizer options of the project, shared by the tree and by the
# consumer project that builds against the installed package
# (tests/package/), so that both are built with the same flags.
option(ZEF_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZEF_SANITIZE_THREAD "Build with ThreadSanitizer (clang)" OFF)

if(ZEF_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ZEF_SANITIZE_THREAD)
  if(ZEF_SANITIZE)
    message(FATAL_ERROR "ThreadSanitizer and AddressSanitizer exclude each other")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
