# The rule above the platform: signing/, signer/, components/* and tools/* never include one
# another's internals. Each of their targets sees, through a folder of links under build/views/,
# only the platform, common/, its own folder, and the small client headers of the others (the
# *_interface.h and identities.h files). An include of anything else from a neighbour fails to
# build.

set(CS_VIEW_ROOT ${CMAKE_BINARY_DIR}/views)

# The client headers every folder above the platform may include from the others.
file(GLOB CS_CLIENT_HEADERS CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
     ${CMAKE_SOURCE_DIR}/signing/*_interface.h ${CMAKE_SOURCE_DIR}/signing/identities.h
     ${CMAKE_SOURCE_DIR}/signer/*_interface.h ${CMAKE_SOURCE_DIR}/signer/identities.h
     ${CMAKE_SOURCE_DIR}/components/*/*_interface.h ${CMAKE_SOURCE_DIR}/components/*/identities.h
     ${CMAKE_SOURCE_DIR}/tools/*/*_interface.h ${CMAKE_SOURCE_DIR}/tools/*/identities.h)

# cs_view(FOLDER): the view of a folder above the platform (relative to the source root), made
# once; CS_VIEW_<folder> names its include folder.
function(cs_view folder)
  set(root ${CS_VIEW_ROOT}/${folder})
  foreach(shared platform common ${folder})
    get_filename_component(parent ${root}/${shared} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${shared} ${root}/${shared} SYMBOLIC)
  endforeach()
  foreach(header IN LISTS CS_CLIENT_HEADERS)
    if(NOT header MATCHES "^${folder}/")
      get_filename_component(parent ${root}/${header} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${header} ${root}/${header} SYMBOLIC)
    endif()
  endforeach()
  set(CS_VIEW_${folder} ${root} PARENT_SCOPE)
endfunction()

# cs_apply_views(FOLDER...): every target defined in each folder compiles in the folder's view.
function(cs_apply_views)
  foreach(folder IN LISTS ARGN)
    cs_view(${folder})
    get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR}/${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      target_include_directories(${target} PRIVATE ${CS_VIEW_${folder}})
    endforeach()
    set_property(GLOBAL PROPERTY CS_VIEW_${folder} ${CS_VIEW_${folder}})
  endforeach()
endfunction()
