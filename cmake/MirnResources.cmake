# mirn_add_resource(<target> <type> <id> <file>)
# Links <file> into <target> (an OBJECT library) as resource (<type>, <id>), found at run time with
# platform::findResource. The bytes are pulled in by the assembler (.incbin), so large images cost
# no compile time; the object is rebuilt whenever the file changes.
function(mirn_add_resource target type id file)
  set(symbol "mirn_resource_${type}_${id}")
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp")
  file(WRITE "${source}.in" "\
#include \"platform/Resources.h\"\n\
\n\
asm(\".section .rodata.${symbol},\\\"a\\\"\\n\"\n\
    \".balign 16\\n\"\n\
    \".globl ${symbol}_begin\\n.hidden ${symbol}_begin\\n\"\n\
    \".globl ${symbol}_end\\n.hidden ${symbol}_end\\n\"\n\
    \"${symbol}_begin:\\n\"\n\
    \".incbin \\\"${file}\\\"\\n\"\n\
    \"${symbol}_end:\\n\"\n\
    \".byte 0\\n\"\n\
    \".previous\\n\");\n\
\n\
extern \"C\" const uint8_t ${symbol}_begin[];\n\
extern \"C\" const uint8_t ${symbol}_end[];\n\
\n\
namespace\n\
{\n\
struct Registrar\n\
{\n\
    Registrar()\n\
    {\n\
        platform::registerResource(\"${type}\", ${id}, ${symbol}_begin,\n\
                                   static_cast<size_t>(${symbol}_end - ${symbol}_begin));\n\
    }\n\
} registrar;\n\
} // namespace\n")
  configure_file("${source}.in" "${source}" COPYONLY)
  target_sources(${target} PRIVATE "${source}")
  set_source_files_properties("${source}" PROPERTIES OBJECT_DEPENDS "${file}")
endfunction()
