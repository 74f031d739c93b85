# The shipped intro and the showcase: the packer (tools/packer) builds each data image from
# its sources. The image built into vgaintro is the packer's output from the sources here.
# vok_pack_image(name settings outdir [CPP file]): pack one image at build time.
function(vok_pack_image name settings outdir)
  cmake_parse_arguments(P "" "CPP" "" ${ARGN})
  get_filename_component(source_dir ${settings} DIRECTORY)
  # Every source of the directory, and the shipped ones, which other images may share.
  file(GLOB sources CONFIGURE_DEPENDS ${source_dir}/*.txt ${source_dir}/*.png ${source_dir}/*.bin
       ${CMAKE_SOURCE_DIR}/vgaintro/data/*.txt ${CMAKE_SOURCE_DIR}/vgaintro/data/*.png)
  set(outputs ${outdir}/font.bin ${outdir}/introdata.bin ${outdir}/picture.bin)
  set(cpp_option)
  if(P_CPP)
    list(APPEND outputs ${P_CPP})
    set(cpp_option --cpp=${P_CPP})
  endif()
  # A browser build takes a native build's packer (VOK_PACKER).
  if(EMSCRIPTEN)
    set(packer_command ${VOK_PACKER})
    set(packer_target)
  else()
    set(packer_command packer)
    set(packer_target packer)
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${packer_command} pack ${settings} ${outdir} ${cpp_option}
    DEPENDS ${packer_target} ${sources}
    COMMENT "Packing the ${name} intro image"
    VERBATIM)
  add_custom_target(${name}_image ALL DEPENDS ${outputs})
endfunction()

vok_pack_image(shipped ${CMAKE_CURRENT_SOURCE_DIR}/settings.txt ${CMAKE_BINARY_DIR}/vgaintro/shipped
               CPP ${CMAKE_CURRENT_BINARY_DIR}/builtin_image.cpp)
set(VGAINTRO_BUILTIN_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/builtin_image.cpp)

vok_pack_image(showcase ${CMAKE_SOURCE_DIR}/vgaintro/showcase/settings.txt ${CMAKE_BINARY_DIR}/vgaintro/showcase)
vok_pack_image(showcase_tiles ${CMAKE_SOURCE_DIR}/vgaintro/showcase/settings-tiles.txt
               ${CMAKE_BINARY_DIR}/vgaintro/showcase-tiles)

if(VOK_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt)
  add_subdirectory(tests)
endif()
