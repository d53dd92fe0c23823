# Collects the sources of one layer folder. Every .cpp/.h under the folder belongs to the layer, so a new
# class needs no edit of a shared list; CONFIGURE_DEPENDS re-runs the glob when files come or go.
function(nyx_collect_sources out_var)
    set(result)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
             "${dir}/*.cpp" "${dir}/*.h")
        list(APPEND result ${found})
    endforeach()
    set(${out_var} ${result} PARENT_SCOPE)
endfunction()
