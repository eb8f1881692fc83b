# Builds book.bin and bookc.bin in BOOK_DIR from the opening text OPENINGS with the engine's own createbookstart command.
if(NOT ENGINE OR NOT OPENINGS OR NOT BOOK_DIR)
  message(FATAL_ERROR "BuildBook.cmake needs ENGINE, OPENINGS and BOOK_DIR")
endif()

# A fresh directory, so that no earlier key file decides the keys of the new book.
file(REMOVE_RECURSE "${BOOK_DIR}")
file(MAKE_DIRECTORY "${BOOK_DIR}")
# The command reads its file name as one word: the text is copied in under a name without blanks.
get_filename_component(openingsName "${OPENINGS}" NAME)
file(COPY "${OPENINGS}" DESTINATION "${BOOK_DIR}")
file(WRITE "${BOOK_DIR}/commands.txt" "createbookstart ${openingsName}\nquit\n")
execute_process(COMMAND "${ENGINE}"
                INPUT_FILE "${BOOK_DIR}/commands.txt"
                WORKING_DIRECTORY "${BOOK_DIR}"
                OUTPUT_QUIET
                ERROR_VARIABLE errors
                RESULT_VARIABLE status)
file(REMOVE "${BOOK_DIR}/commands.txt" "${BOOK_DIR}/${openingsName}" "${BOOK_DIR}/Tarzo.log")

set(bookSize 0)
if(EXISTS "${BOOK_DIR}/book.bin")
  file(SIZE "${BOOK_DIR}/book.bin" bookSize)
endif()
if(NOT status EQUAL 0 OR bookSize EQUAL 0 OR NOT EXISTS "${BOOK_DIR}/bookc.bin")
  file(REMOVE "${BOOK_DIR}/book.bin" "${BOOK_DIR}/bookc.bin")
  message(FATAL_ERROR "The opening book could not be built (status ${status}): ${errors}")
endif()
# Lines the engine refused are left out of the book; say so, since the text is meant to hold none.
if(errors MATCHES "Illegal move")
  message(WARNING "Opening lines refused while building the book:\n${errors}")
endif()
