# Copies FROM into the folder TO as libneed0.so ... libneed<COUNT-1>.so.
math(EXPR last "${COUNT} - 1")
foreach(i RANGE ${last})
    file(COPY_FILE ${FROM} ${TO}/libneed${i}.so ONLY_IF_DIFFERENT)
endforeach()
