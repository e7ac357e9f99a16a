# Writes the page's service worker with the build's version in it: a hash of the
# page's files, so that any change to any of them makes a new version.
#   cmake -DTEMPLATE=sw.js.in -DOUTPUT=sw.js -DFILES="a;b;..." -P swversion.cmake
foreach(file ${TEMPLATE} ${FILES})
  file(SHA256 ${file} hash)
  string(APPEND hashes ${hash})
endforeach()
string(SHA256 DRIFTWELL_PAGE_VERSION "${hashes}")
string(SUBSTRING ${DRIFTWELL_PAGE_VERSION} 0 16 DRIFTWELL_PAGE_VERSION)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
