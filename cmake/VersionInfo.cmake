# Version information: one description file (INI form, see tools/versiongen) is the only place
# that names the program's version texts. The build turns it into a version block and puts the
# block into the executable's ELF section ".vemtra_version", where platform/VersionInfo finds it.

set(VEMTRA_VERSION_SECTION ".vemtra_version")

# vemtra_read_version_value(<out-var> <description> <key> <value-characters>)
# A value of the description, from the first line that sets the key: "Number" for
# project(VERSION), "Date" (YYYY-MM-DD), "CompanyName" and "LegalCopyright" for the package
# metadata. The file is UTF-8; its values are taken as they stand, ${...} left unexpanded.
function(vemtra_read_version_value out description key characters)
  file(STRINGS "${description}" lines ENCODING UTF-8 REGEX "^[ \t]*${key}[ \t]*=")
  list(GET lines 0 line)
  string(REGEX REPLACE "^[ \t]*${key}[ \t]*=[ \t]*([${characters}]+).*$" "\\1" value "${line}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# vemtra_add_version_info(<target> <description>)
# Generates the target's version block from the description and adds it to the linked file.
function(vemtra_add_version_info target description)
  get_filename_component(description "${description}" ABSOLUTE)
  set(block "${CMAKE_CURRENT_BINARY_DIR}/${target}.version.bin")
  add_custom_command(
    OUTPUT "${block}"
    COMMAND vemtra_versiongen "${description}" "${block}"
    DEPENDS vemtra_versiongen "${description}"
    COMMENT "Generating the version block of ${target}"
    VERBATIM)
  add_custom_target(${target}_version_block DEPENDS "${block}")
  add_dependencies(${target} ${target}_version_block)
  # A new block relinks the target, which runs the step below again.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${block}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_OBJCOPY}"
      --add-section "${VEMTRA_VERSION_SECTION}=${block}"
      --set-section-flags "${VEMTRA_VERSION_SECTION}=readonly,contents"
      "$<TARGET_FILE:${target}>"
    VERBATIM)
endfunction()
