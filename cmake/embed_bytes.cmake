# cmake -DINPUT=FILE -DOUTPUT=HEADER -DNAME=IDENTIFIER -P embed_bytes.cmake
# Writes HEADER with `inline constexpr unsigned char IDENTIFIER[]`, the bytes of FILE.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}.new "// Generated from ${INPUT}; do not edit.\n#pragma once\n\n"
     "inline constexpr unsigned char ${NAME}[] = {\n    ${bytes}\n};\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
