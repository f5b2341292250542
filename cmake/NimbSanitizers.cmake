# ThreadSanitizer build of everything (tests included): see scripts/tsan.
if(NIMB_SANITIZE_THREAD)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
