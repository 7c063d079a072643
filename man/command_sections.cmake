# Writes the help2man include file that gives orvanel-cli's page a COMMANDS
# section: the --help of every command the tool lists, each under its own
# heading. The description and the usage line become paragraphs, each
# option an indented item, and what follows (a command's own notes, such as
# chat's list of keys) keeps its lines as printed. The tool-wide notes that
# every command's help repeats are left out: the page has them once.
#
# usage: cmake -DTOOL=path/to/orvanel-cli -DOUTPUT=file -P command_sections.cmake

function(run_help out_var)
  execute_process(COMMAND ${TOOL} ${ARGN} --help
                  OUTPUT_VARIABLE help
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} ${ARGN} --help ended with status ${status}")
  endif()
  set(${out_var} "${help}" PARENT_SCOPE)
endfunction()

# Text as roff prints it: backslashes and hyphens escaped, no line read as
# a request.
function(roff out_var text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# The lines of `text` as a list; ";" stands as <semicolon> meanwhile.
function(split_lines out_var text)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

function(restore out_var text)
  string(REPLACE "<semicolon>" ";" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

run_help(tool_help)
string(FIND "${tool_help}" "\nCommands:\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${TOOL} --help lists no commands")
endif()
string(SUBSTRING "${tool_help}" ${at} -1 listing)
string(REGEX MATCHALL "\n  [a-z][a-z-]*" names "${listing}")
# The tool-wide notes: the last paragraph of the tool's help.
string(STRIP "${tool_help}" stripped)
string(FIND "${stripped}" "\n\n" last_break REVERSE)
math(EXPR notes_start "${last_break} + 2")
string(SUBSTRING "${stripped}" ${notes_start} -1 tool_notes)

set(page "[COMMANDS]\n")
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  run_help(help ${name})
  string(REPLACE "${tool_notes}" "" help "${help}")
  string(STRIP "${help}" help)
  split_lines(lines "${help}")
  string(APPEND page ".SS ${name}\n")
  set(part description)  # description, usage, options, notes
  foreach(line IN LISTS lines)
    restore(line "${line}")
    if(line MATCHES "^Usage: (.*)$")
      roff(usage "${CMAKE_MATCH_1}")
      string(APPEND page ".PP\nUsage: \\fB${usage}\\fR\n")
      set(part usage)
    elseif(line MATCHES "^(Positionals|Options):$")
      string(APPEND page ".PP\n${CMAKE_MATCH_1}:\n")
      set(part options)
    elseif(line STREQUAL "")
      if(part STREQUAL "options")
        set(part gap)  # another list of options, or the notes
      endif()
    elseif(part STREQUAL "gap")
      roff(line "${line}")
      string(APPEND page ".PP\n.nf\n${line}\n")
      set(part notes)
      set(open_notes TRUE)
    elseif(part STREQUAL "options" AND line MATCHES "^  ([^ ].*[^ ])   *([^ ].*)$")
      roff(option "${CMAKE_MATCH_1}")
      roff(what "${CMAKE_MATCH_2}")
      string(APPEND page ".TP\n\\fB${option}\\fR\n${what}\n")
    elseif(part STREQUAL "options")
      string(STRIP "${line}" option)
      roff(option "${option}")
      string(APPEND page ".TP\n\\fB${option}\\fR\n")
    else()
      roff(line "${line}")
      string(APPEND page "${line}\n")
    endif()
  endforeach()
  if(open_notes)
    string(APPEND page ".fi\n")
    unset(open_notes)
  endif()
endforeach()
file(WRITE ${OUTPUT} "${page}")
