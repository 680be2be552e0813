# Copies the browser files of the PNG and GIF encoders and the PNG encoder's dependencies out of
# node_modules: the ES modules and the licences, nothing else. The page's import map names these
# paths.
foreach(pair "fast-png;lib;LICENSE" "fflate;esm;LICENSE" "iobuffer;lib;LICENSE" "gifenc;dist;LICENSE.md")
  list(GET pair 0 package)
  list(GET pair 1 folder)
  list(GET pair 2 licence)
  set(from ${NODE_MODULES}/${package})
  if(NOT EXISTS ${from}/package.json)
    message(FATAL_ERROR "${from} is missing: run `npm ci` in the playground folder "
                        "(scripts/install-deps.sh --playground does)")
  endif()
  file(REMOVE_RECURSE ${VENDOR_DIR}/${package})
  file(COPY ${from}/${folder} DESTINATION ${VENDOR_DIR}/${package} FILES_MATCHING PATTERN "*.js")
  file(COPY ${from}/${licence} ${from}/package.json DESTINATION ${VENDOR_DIR}/${package})
endforeach()
file(TOUCH ${VENDOR_DIR}/stamp)
