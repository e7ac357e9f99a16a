# Writes the page's service worker with the build's version in it, a hash of the
# page's files (any change to any of them makes a new version), and their names.
#   cmake -DTEMPLATE=sw.js.in -DOUTPUT=sw.js -DFILES="a;b;..." -P swversion.cmake
foreach(file ${TEMPLATE} ${FILES})
  file(SHA256 ${file} hash)
  string(APPEND hashes ${hash})
endforeach()
# Their names, for the worker to keep: 'index.html', 'page.css', ...
set(names)
foreach(file ${FILES})
  get_filename_component(name ${file} NAME)
  list(APPEND names "'${name}'")
endforeach()
list(JOIN names ", " DRIFTWELL_PAGE_FILES)
string(SHA256 DRIFTWELL_PAGE_VERSION "${hashes}")
string(SUBSTRING ${DRIFTWELL_PAGE_VERSION} 0 16 DRIFTWELL_PAGE_VERSION)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
