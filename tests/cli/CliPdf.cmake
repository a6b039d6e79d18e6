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

# The pages handed in carry the form alone: a 2026 book whose deduction is not chosen has no
# note of it on its first page (the window, the preview and `statements` tell it).
if(PDFTOTEXT)
  execute_process(COMMAND ${CLI} pdf ${DATA}/statements-loss-2026.dfm ${WORK}/loss.pdf
                  RESULT_VARIABLE rc)
  execute_process(COMMAND ${PDFTOTEXT} -raw -enc UTF-8 ${WORK}/loss.pdf - OUTPUT_VARIABLE text)
  string(REGEX REPLACE "[ \t\r\n]|　" "" text "${text}")
  foreach(note "控除額が選ばれていません" "e-Taxなら" "貸借合計が違います")
    string(FIND "${text}" "${note}" at)
    if(NOT rc EQUAL 0 OR NOT at EQUAL -1)
      message(SEND_ERROR "the PDF of a 2026 book carries \"${note}\" (exit ${rc})")
    endif()
  endforeach()
  string(FIND "${text}" "令和8(2026)年分所得税青色申告決算書(一般用)" at)
  if(at EQUAL -1)
    message(SEND_ERROR "the PDF of a 2026 book lacks its title")
  endif()
endif()

# A book whose statements cannot be computed (no 売上原価) gets no PDF: exit 1 with the reason.
execute_process(COMMAND ${CLI} pdf ${DATA}/statements-mismatch.dfm ${WORK}/missing.pdf
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR EXISTS ${WORK}/missing.pdf OR NOT err MATCHES "売上原価 科目が見つかりません")
  message(SEND_ERROR "pdf of a book without 売上原価: exit ${rc}, ${err}")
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

# pdf-books: the journal, a ledger subject on a page of its own, the trial balance; each page
# headed by the title, the year and the filer's name, numbered; a refused input writes nothing.
if(PDFTOTEXT)
  foreach(book journal:仕訳帳 ledger:総勘定元帳 trial:合計残高試算表)
    string(REPLACE ":" ";" parts ${book})
    list(GET parts 0 kind)
    list(GET parts 1 title)
    file(REMOVE ${WORK}/books-${kind}.pdf)
    execute_process(COMMAND ${CLI} pdf-books ${DATA}/books.dfm ${WORK}/books-${kind}.pdf --${kind}
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
    execute_process(COMMAND ${PDFTOTEXT} -raw -enc UTF-8 ${WORK}/books-${kind}.pdf -
                    OUTPUT_VARIABLE text)
    string(REGEX REPLACE "[ \t\r\n]|　" "" text "${text}")
    set(expected "${title}" "1998年度" "山田太郎" "1/")
    if(kind STREQUAL "journal")
      list(APPEND expected "1998/03/25" "入金（振込手数料差引）" "株式会社アオイ" "累計980,700980,700")
    elseif(kind STREQUAL "ledger")
      list(APPEND expected "前期繰越" "諸口" "1月計" "合計63,00035,700127,300")
    else()
      list(APPEND expected "借方合計" "合計980,700980,700")
    endif()
    foreach(e ${expected})
      string(FIND "${text}" "${e}" at)
      if(NOT rc EQUAL 0 OR at EQUAL -1)
        message(SEND_ERROR "pdf-books --${kind} lacks \"${e}\" (exit ${rc}: ${err})")
      endif()
    endforeach()
  endforeach()
  # Each subject of the ledger starts a page: as many pages as sections.
  execute_process(COMMAND pdfinfo ${WORK}/books-ledger.pdf OUTPUT_VARIABLE info)
  if(NOT info MATCHES "Pages: +15\n")
    message(SEND_ERROR "the ledger PDF is not one page per subject: ${info}")
  endif()
endif()
execute_process(COMMAND ${CLI} pdf-books ${DATA}/books.dfm ${WORK}/refused.pdf --ledger
                        --subject 無い科目 RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR EXISTS ${WORK}/refused.pdf OR NOT err MATCHES "無い科目")
  message(SEND_ERROR "pdf-books of an unknown subject: exit ${rc}, ${err}")
endif()
