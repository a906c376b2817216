# cmake -DDATOS=<data folder> -DSALIDA=<list file> [-DMAS=a;b] -P Lista_datos.cmake
# Lists the program's own files, relative to the folder they are copied to, so
# that a program folder elsewhere can be given those it lacks.
file(GLOB_RECURSE ficheros LIST_DIRECTORIES false RELATIVE "${DATOS}" "${DATOS}/*")
list(APPEND ficheros ${MAS})
list(SORT ficheros)
list(JOIN ficheros "\n" texto)
file(WRITE "${SALIDA}.part" "${texto}\n")
file(RENAME "${SALIDA}.part" "${SALIDA}")
