# libz80ex is the reference the core's speed is compared with, here only.
target_link_libraries(core_bench PRIVATE z80ex)
