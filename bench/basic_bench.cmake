target_link_libraries(${name} PRIVATE corvantis_basic corvantis_asm)
