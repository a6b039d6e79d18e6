# zanflor-cli pdf without a display: the four pages of small.dfm as text, and its failures.
# -DCLI=<program> -DDATA=<dir> -DWORK=<scratch dir>
file(MAKE_DIRECTORY ${WORK})
file(REMOVE ${WORK}/small.pdf)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=QT_QPA_PLATFORM --unset=DISPLAY
                        ${CLI} pdf ${DATA}/small.dfm ${WORK}/small.pdf
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/small.pdf)
  message(FATAL_ERROR "pdf failed (${rc}): ${err}")
endif()

find_program(PDFTOTEXT pdftotext)
if(PDFTOTEXT)
  execute_process(COMMAND ${PDFTOTEXT} -raw -enc UTF-8 ${WORK}/small.pdf -
                  OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  string(REGEX REPLACE "[ \t\r\n]|　" "" text "${text}")
  foreach(expected "平成10(1998)年分所得税青色申告決算書(一般用)" "損益計算書等-1-"
                   "月別売上(収入)等-2-" "減価償却費等-3-" "貸借対照表，製造原価-4-"
                   "損益計算書" "売上(収入)金額" "青色申告特別控除前の所得" "所得金額"
                   "減価償却費の計算" "本年分の償却費合計" "特になし" "貸借対照表"
                   "平成10年12月31日現在" "現金1,000,0001,006,110" "事業主貸" "元入金"
                   "製造原価の計算")
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "the PDF lacks \"${expected}\"")
    endif()
  endforeach()
endif()

# A 2026 book whose deduction is not chosen says so in the first page's margin.
if(PDFTOTEXT)
  execute_process(COMMAND ${CLI} pdf ${DATA}/statements-loss-2026.dfm ${WORK}/loss.pdf
                  RESULT_VARIABLE rc)
  execute_process(COMMAND ${PDFTOTEXT} -raw -enc UTF-8 ${WORK}/loss.pdf - OUTPUT_VARIABLE text)
  string(REGEX REPLACE "[ \t\r\n]|　" "" text "${text}")
  string(FIND "${text}" "青色申告特別控除額550,000円（紙の決算書（複式簿記））：控除額が選ばれていません．e-Taxなら650,000円まで控除できます" at)
  if(NOT rc EQUAL 0 OR at EQUAL -1)
    message(SEND_ERROR "the PDF of a 2026 book lacks the deduction's note (exit ${rc})")
  endif()
  string(FIND "${text}" "令和8(2026)年分所得税青色申告決算書(一般用)" at)
  if(at EQUAL -1)
    message(SEND_ERROR "the PDF of a 2026 book lacks its title")
  endif()
endif()

# A declining-balance schedule: the 償却保証額 under the 取得価額 (the next line of its cell), the
# 改定償却率 as the rate of a switched row.
if(PDFTOTEXT)
  execute_process(COMMAND ${CLI} pdf ${DATA}/declining.dfm ${WORK}/declining.pdf RESULT_VARIABLE rc)
  execute_process(COMMAND ${PDFTOTEXT} -raw -enc UTF-8 ${WORK}/declining.pdf -
                  OUTPUT_VARIABLE text)
  string(REGEX REPLACE "[ \t\r\n]|　" "" text "${text}")
  string(FIND "${text}" "複合機1R8.41,000,000(108,000)250,000定率法50.50012/12125,0000125,000" at)
  if(NOT rc EQUAL 0 OR at EQUAL -1)
    message(SEND_ERROR "the PDF of a declining-balance book lacks its first schedule row (exit ${rc})")
  endif()
endif()

# A book that cannot be read writes no file, nor does a folder that is not there; wrong
# arguments print the usage.
execute_process(COMMAND ${CLI} pdf ${DATA}/no-such-file.dfm ${WORK}/none.pdf
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR EXISTS ${WORK}/none.pdf OR NOT err MATCHES "cannot open")
  message(SEND_ERROR "pdf of a missing book: exit ${rc}, ${err}")
endif()
execute_process(COMMAND ${CLI} pdf ${DATA}/small.dfm ${WORK}/no/such/folder/x.pdf
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "PDFファイルを作成できません")
  message(SEND_ERROR "pdf into a missing folder: exit ${rc}, ${err}")
endif()
execute_process(COMMAND ${CLI} pdf ${DATA}/small.dfm RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "^usage:")
  message(SEND_ERROR "pdf without an output file: exit ${rc}, ${err}")
endif()
