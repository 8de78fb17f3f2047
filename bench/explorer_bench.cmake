target_link_libraries(${name} PRIVATE corvantis_basicedit)
