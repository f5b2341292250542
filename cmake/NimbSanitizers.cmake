# ThreadSanitizer build of everything (tests included): see scripts/tsan.
if(NIMB_SANITIZE_THREAD)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# libFuzzer build (clang): everything instrumented for coverage and
# AddressSanitizer, and a number read from a file that no float can hold
# stops the run (converting it is undefined behaviour); only the fuzz targets
# link the fuzzer's main. See scripts/fuzz.
if(NIMB_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,float-cast-overflow
                        -fno-sanitize-recover=float-cast-overflow -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,float-cast-overflow)
endif()
