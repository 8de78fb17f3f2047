target_link_libraries(${name} PRIVATE corvantis_debug corvantis_shell corvantis_basic
    corvantis_asm corvantis_platform)
