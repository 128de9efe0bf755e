# The WYX ID definition file, packed from its XML source by idtool into the program folder.
set(WYX_ID_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ZorvaWYX.ID.xml)
set(WYX_ID_FILE ${WYX_PROGRAM_DIR}/ZorvaWYX.ID)
add_custom_command(OUTPUT ${WYX_ID_FILE}
  COMMAND idtool ${WYX_ID_SOURCE} ${WYX_ID_FILE}
  DEPENDS idtool ${WYX_ID_SOURCE}
  COMMENT "Packing the WYX ID definitions into ZorvaWYX.ID"
  VERBATIM)
add_custom_target(wyx_idfile ALL DEPENDS ${WYX_ID_FILE})
install(FILES ${WYX_ID_FILE} DESTINATION lib/zorvawyx)
