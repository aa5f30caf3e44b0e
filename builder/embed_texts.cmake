# Writes the default text catalogs into a C++ source, so the program carries
# its data files. Run as: cmake -DOUTPUT=... -DINPUTS="a|b" -P embed_texts.cmake
string(REPLACE "|" ";" INPUTS "${INPUTS}")
set(texts "")
set(files "")
foreach(input IN LISTS INPUTS)
  file(READ "${input}" content)
  get_filename_component(name "${input}" NAME)
  string(APPEND texts "    R\"carrow_texts(${content})carrow_texts\",\n")
  string(APPEND files "    \"texts/${name}\",\n")
endforeach()
file(WRITE "${OUTPUT}.new" "// Generated from builder/texts/ by embed_texts.cmake.\nnamespace build {\nextern const char* const kDefaultCatalogTexts[] = {\n${texts}    nullptr,\n};\nextern const char* const kDefaultCatalogFiles[] = {\n${files}    nullptr,\n};\n}  // namespace build\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
