# Builds the page with npm, doing only what is stale, so that several build
# folders share one page build:
#   npm ci         when node_modules did not come from the current package-lock.json
#   npm run build  when a dist file is missing or older than a page source
# Arguments: -DNPM=... -DPAGE_DIR=... -DSTAMP=... -DOUTPUTS=a;b;...
file(GLOB_RECURSE sources ${PAGE_DIR}/src/* ${PAGE_DIR}/public/*)
list(APPEND sources ${PAGE_DIR}/index.html ${PAGE_DIR}/package.json ${PAGE_DIR}/package-lock.json
     ${PAGE_DIR}/asset-names.json)
file(GLOB configs ${PAGE_DIR}/vite.config.* ${PAGE_DIR}/tsconfig*.json)
list(APPEND sources ${configs})

# The same stamp as the page's own test set-up (page/test/npm-ci-once): the
# installed tree came from this very lock file when it holds the file's hash.
set(installed ${PAGE_DIR}/node_modules/.korvane-lock.sha256)
file(SHA256 ${PAGE_DIR}/package-lock.json want)
set(have "")
if(EXISTS ${installed})
  file(READ ${installed} have)
  string(STRIP "${have}" have)
endif()
if(NOT have STREQUAL want)
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund --prefer-offline
                  WORKING_DIRECTORY ${PAGE_DIR} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm ci failed in ${PAGE_DIR}")
  endif()
  file(WRITE ${installed} "${want}\n")
endif()

set(stale FALSE)
foreach(output ${OUTPUTS})
  if(NOT EXISTS ${output})
    set(stale TRUE)
  else()
    foreach(source ${sources} ${installed})
      if(${source} IS_NEWER_THAN ${output})
        set(stale TRUE)
      endif()
    endforeach()
  endif()
endforeach()
if(stale)
  execute_process(COMMAND ${NPM} run build WORKING_DIRECTORY ${PAGE_DIR} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm run build failed in ${PAGE_DIR}")
  endif()
endif()
foreach(output ${OUTPUTS})
  if(NOT EXISTS ${output})
    message(FATAL_ERROR "the page build did not write ${output}")
  endif()
endforeach()
file(TOUCH ${STAMP})
