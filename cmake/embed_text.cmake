# Turns a text file into a header with one raw string literal: cmake -DIN= -DOUT= -DNAME= -P
file(READ "${IN}" text)
file(WRITE "${OUT}.tmp" "// Generated from ${IN}; do not edit.\n#pragma once\ninline constexpr const char ${NAME}[] = R\"zuvra_js(${text})zuvra_js\";\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
