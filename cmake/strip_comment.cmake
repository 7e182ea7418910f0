# Run by CPack on the staged files before it packs them: drops the
# compilers' version notes (.comment) from the programs, as Debian's own
# package builds do; CPack's strip keeps them.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(NOT IS_SYMLINK "${file}")
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
      execute_process(COMMAND objcopy --remove-section=.comment "${file}" RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "objcopy could not drop .comment from ${file}")
      endif()
    endif()
  endif()
endforeach()
