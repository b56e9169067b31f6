# Laying out the build's bin folder as a registry directory.
#
#   register_module(<target> <progid> <clsid> [<progid> <clsid>]...)
#     Makes <target> (a MODULE library) reachable by name, once per pair (a
#     module with several classes gives each its own pair):
#       bin/<PROGID>.clsid   one line, the braced class identifier
#       bin/<CLSID>.so       a copy of the module, named by that identifier
#     The program identifier and the class identifier are upper-cased, the
#     way activation looks them up. The module's own file (for example
#     bin/LEDGER.so) stays where it is, so the module is also reachable by its
#     bare name. `cmake --install` installs the same three files into bin/.
#     The target joins the global property REGISTERED_MODULES, which the
#     top-level `programs` target (what `make run` builds) depends on.
#
#   hide_module_internals(<target>)
#     Exports nothing from <target> but what is declared with MODULE_EXPORT
#     (DllGetClassObject, DllCanUnloadNow). Every module carries its own copy
#     of the object runtime; hidden, those copies cannot be interposed by the
#     host program's exported symbols (or a same-named class of another
#     module) when the module is loaded into it.
include_guard(GLOBAL)

if(NOT DEFINED BIN_DIR)
  set(BIN_DIR ${CMAKE_BINARY_DIR}/bin)
endif()

function(register_module target)
  set(pairs ${ARGN})
  list(LENGTH pairs n)
  math(EXPR odd "${n} % 2")
  if(n EQUAL 0 OR odd)
    message(FATAL_ERROR "register_module(${target}): give programmatic and class identifiers in pairs")
  endif()
  while(pairs)
    list(POP_FRONT pairs progid clsid)
    string(TOUPPER "${progid}" id)
    string(TOUPPER "${clsid}" cls)
    string(LENGTH "${cls}" len)
    if(NOT len EQUAL 38 OR NOT cls MATCHES "^{[0-9A-F]+-[0-9A-F]+-[0-9A-F]+-[0-9A-F]+-[0-9A-F]+}$")
      message(FATAL_ERROR "register_module(${target}): '${clsid}' is not a braced class identifier")
    endif()
    set(clsid_file ${CMAKE_CURRENT_BINARY_DIR}/${id}.clsid)
    file(WRITE ${clsid_file} "${cls}\n")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${clsid_file} ${BIN_DIR}/${id}.clsid
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${BIN_DIR}/${cls}.so
      COMMENT "Registering ${id} as ${cls}"
      VERBATIM)
    install(FILES ${clsid_file} DESTINATION bin)
    install(FILES $<TARGET_FILE:${target}> DESTINATION bin RENAME ${cls}.so)
  endwhile()
  set_property(GLOBAL APPEND PROPERTY REGISTERED_MODULES ${target})
  install(TARGETS ${target} LIBRARY DESTINATION bin)
endfunction()

function(hide_module_internals target)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "MODULE_LIBRARY" OR type STREQUAL "SHARED_LIBRARY")
    # Symbols of static libraries linked in (the object runtime) become local.
    target_link_options(${target} PRIVATE "LINKER:--exclude-libs,ALL")
  endif()
endfunction()
