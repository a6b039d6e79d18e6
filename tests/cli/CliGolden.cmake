# Runs zanflor-cli on the fixtures of tests/data/cli and compares exit code, standard output and
# standard error with the golden files there. -DCLI=<program> -DDATA=<dir> -DWORK=<scratch dir>
# -DUPDATE=1 rewrites the golden files.
file(MAKE_DIRECTORY ${WORK})
set(failures "")
# Today's date of the programs, whatever the clock says (a book without a year is read as one of
# this year's, and says so).
set(ENV{ZANFLOR_TODAY} 2027-01-03)

# Runs COMMAND... in folder `where` (the fixtures' folder for golden()).
function(golden_in where name)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${where}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(actual "exit ${rc}\n--- stdout\n${out}--- stderr\n${err}")
  set(file ${DATA}/${name}.golden)
  if(UPDATE)
    file(WRITE ${file} "${actual}")
    return()
  endif()
  file(READ ${file} expected)
  if(NOT actual STREQUAL expected)
    file(WRITE ${WORK}/${name}.actual "${actual}")
    message(SEND_ERROR "${name}: output differs from ${file}; see ${WORK}/${name}.actual")
  endif()
endfunction()

function(golden name)
  golden_in(${DATA} ${name} ${CLI} ${ARGN})
endfunction()

golden(check-small check small.dfm)
golden(balance-small balance small.dfm)
golden(balance-small-tsv balance small.dfm --tsv)
golden(check-broken check broken.dfm)
golden(dump-broken dump broken.dfm)
golden(dump-windows dump windows.df1)
golden(check-truncated check truncated.dfm)
golden(check-changed check changed.dfm)
golden(balance-changed balance changed.dfm)
# Zeros from byte 4,098 on, the length kept: damaged, never a smaller book; bytes beyond the
# stated length: a warning; a read's warnings past the hundredth: counted.
golden(check-zeroed check zeroed.dfm)
golden(check-trailing check trailing.dfm)
golden(check-many-warnings check many-warnings.dfm)
# A book whose root states no year: read as one of today's year, and said so.
golden(check-no-year check no-year.dfm)
golden(statements-no-year statements no-year.dfm)
golden(check-missing check no-such-file.dfm)
golden(usage balance)
golden(balance-bad-option balance small.dfm --csv)
golden(statements statements statements.dfm)
golden(statements-form statements statements-form.dfm)
golden(statements-form-tsv statements statements-form.dfm --tsv)
golden(statements-tsv statements statements.dfm --tsv)
golden(statements-mismatch statements statements-mismatch.dfm)
golden(statements-missing statements no-such-file.dfm)
golden(statements-bad-option statements statements.dfm --csv)
# A loss year of 2026 whose deduction is not chosen.
golden(statements-loss-2026 statements statements-loss-2026.dfm)
golden(statements-loss-2026-tsv statements statements-loss-2026.dfm --tsv)

# Declining balance of the law of 2007: 250 % and 200 % rates, switched rows with their
# 改定取得価額 (one typed), the 償却保証額 under the 取得価額.
golden(statements-declining statements declining.dfm)
golden(statements-declining-tsv statements declining.dfm --tsv)

# The books of a hand-worked year with partners: text, TSV, CSV (UTF-8 with a BOM, or CP932),
# a span, one subject, months 1 to N, a search; refused inputs exit 2 naming what is wrong.
golden(journal journal books.dfm)
golden(balance-by-partner balance books.dfm --by-partner --at 2/25)
golden(balance-by-partner-tsv balance books.dfm --by-partner --at 6/30 --tsv)
golden(journal-csv journal books.dfm --csv)
golden(journal-csv-cp932 journal books.dfm --csv --encoding cp932)
golden(journal-span-tsv journal books.dfm --tsv --from 1998-02-01 --to 3/31)
golden(ledger ledger books.dfm)
golden(ledger-subject-csv ledger books.dfm --subject 売掛金 --csv)
golden(trial trial books.dfm)
golden(trial-month-tsv trial books.dfm --month 3 --tsv)
golden(search search books.dfm --partner アオイ --min 100000 --max 100000)
golden(search-tsv search books.dfm --from 1998-02-01 --to 1998-06-30 --text 家賃 --subject 地代家賃 --tsv)
golden(ledger-unknown-subject ledger books.dfm --subject 無い科目)
golden(journal-outside-year journal books.dfm --from 1999-01-01)

# 訂正削除履歴 of a hand-worked 2027 book (written by the core test of the record): three slips
# entered, one corrected and one deleted; late entries marked. A book without a record has none.
golden(history history history.dfm)
golden(history-tsv history history.dfm --tsv)
golden(history-none history books.dfm)
# One byte of its first entry changed: warned as a checksum mismatch, exit 1, refused by resave.
golden(history-changed history history-changed.dfm)
golden(check-history-changed check history-changed.dfm)
golden(journal-backwards journal books.dfm --from 1998-05-01 --to 1998-04-01)
golden(search-amounts-backwards search books.dfm --min 10 --max 5)
golden(journal-bad-date journal books.dfm --from 1998-13-01)
golden(trial-bad-month trial books.dfm --month 13)
golden(ledger-bad-option ledger books.dfm --month 3)

# vat: the book's settings (簡易, 第五種) and a what-if of another method; a book without
# settings given a method; the class check on standard error; the refusals exit 2.
golden(vat-kani vat vat-2026.dfm)
golden(vat-2wari vat vat-2026.dfm --method 2wari)
golden(vat-kani-kubun vat vat-2026.dfm --kubun 2 --tsv)
golden(vat-honsoku-tsv vat vat-lines.dfm --tsv --method honsoku)
golden(vat-no-settings vat vat-lines.dfm)
golden(vat-exempt vat vat-exempt.dfm --method 2wari)
golden(vat-old-year vat statements.dfm --method kani)
golden(vat-3wari-2026 vat vat-2026.dfm --method 3wari)
golden(vat-bad-method vat vat-2026.dfm --method 4wari)
golden(vat-bad-kubun vat vat-2026.dfm --kubun 7)
golden(vat-bad-option vat vat-2026.dfm --csv)

# carry: the next year's book of a kept year, its statements read back; refused, writing
# nothing, for a statement that cannot be computed, a file that exists, the book itself.
set(carry ${WORK}/carry)
file(REMOVE_RECURSE ${carry})
file(MAKE_DIRECTORY ${carry})
file(COPY ${DATA}/statements.dfm ${DATA}/statements-mismatch.dfm ${DATA}/declining.dfm
     ${DATA}/small-asset.dfm DESTINATION ${carry})
golden_in(${carry} carry ${CLI} carry statements.dfm next.dfm)
golden_in(${carry} carry-statements ${CLI} statements next.dfm)
# The 改定取得価額 goes with the assets: the typed one, which no path from the purchase reaches,
# still rules the next year.
golden_in(${carry} carry-declining ${CLI} carry declining.dfm declining-next.dfm)
golden_in(${carry} carry-declining-statements ${CLI} statements declining-next.dfm)
# A 少額減価償却資産 of the year (プリンタ) is left off the next year's schedule, and said so.
golden_in(${carry} carry-small-asset ${CLI} carry small-asset.dfm small-asset-next.dfm)
golden_in(${carry} carry-refused ${CLI} carry statements-mismatch.dfm never.dfm)
golden_in(${carry} carry-exists ${CLI} carry statements-mismatch.dfm next.dfm)
golden_in(${carry} carry-itself ${CLI} carry statements.dfm ./statements.dfm)
# Without a second name, the one the program offers: the year at the stem's end replaced.
file(COPY_FILE ${DATA}/statements.dfm ${carry}/shop1998.dfm)
golden_in(${carry} carry-named ${CLI} carry shop1998.dfm)
golden_in(${carry} carry-named-exists ${CLI} carry shop1998.dfm)
if(EXISTS ${carry}/never.dfm)
  message(SEND_ERROR "a refused carry wrote a book")
endif()

# resave reproduces a conforming file byte for byte; new writes a book that checks clean.
execute_process(COMMAND ${CLI} resave ${DATA}/small.dfm ${WORK}/small-resaved.dfm RESULT_VARIABLE rc)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DATA}/small.dfm ${WORK}/small-resaved.dfm
                RESULT_VARIABLE differs)
if(NOT rc EQUAL 0 OR differs)
  message(SEND_ERROR "resave did not reproduce small.dfm")
endif()
# Without --year the book is of today's year, as the programs' date says; --freelance adds five
# expense subjects.
foreach(year 1998 2026 clock:2028-02-29 clock:2030-12-31 freelance:2027-01-03)
  set(options --year ${year})
  set(subjects 64)
  set(today $ENV{ZANFLOR_TODAY})
  if(year MATCHES "^(clock|freelance):((....)-..-..)$")
    set(options "")
    if(CMAKE_MATCH_1 STREQUAL "freelance")
      set(options --freelance)
      set(subjects 69)
    endif()
    set(today ${CMAKE_MATCH_2})
    set(year ${CMAKE_MATCH_3})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ZANFLOR_TODAY=${today}
                          ${CLI} new ${options} ${WORK}/new.dfm RESULT_VARIABLE rc)
  execute_process(COMMAND ${CLI} check ${WORK}/new.dfm RESULT_VARIABLE rc2 OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0 OR NOT err STREQUAL ""
     OR NOT out STREQUAL "year ${year}, ${subjects} subjects, 0 slips, 0 allot notes\n")
    message(SEND_ERROR "new ${options} on ${today} + check: rc ${rc}/${rc2}, '${out}' '${err}'")
  endif()
endforeach()
# A pin that is no date is refused before anything is done.
set(ENV{ZANFLOR_TODAY} 2027-02-30)
golden(new-bad-today new ${WORK}/bad-today.dfm)
set(ENV{ZANFLOR_TODAY} 2027-01-03)
if(EXISTS ${WORK}/bad-today.dfm)
  message(SEND_ERROR "new under a bad date pin wrote a book")
endif()
file(REMOVE ${WORK}/bad-year.dfm)
golden(new-bad-year new --year 0 ${WORK}/bad-year.dfm)
golden(new-year-missing new --year ${WORK}/bad-year.dfm)
if(EXISTS ${WORK}/bad-year.dfm)
  message(SEND_ERROR "new with a bad year wrote a book")
endif()

# resave never writes what it could not read whole, neither elsewhere nor over the file itself.
set(damaged ${WORK}/damaged)
file(REMOVE_RECURSE ${damaged})
file(MAKE_DIRECTORY ${damaged})
file(COPY ${DATA}/zeroed.dfm DESTINATION ${damaged})
golden_in(${damaged} resave-zeroed ${CLI} resave zeroed.dfm zeroed.dfm)
execute_process(COMMAND ${CLI} resave zeroed.dfm other.dfm WORKING_DIRECTORY ${damaged}
                RESULT_VARIABLE rc)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DATA}/zeroed.dfm ${damaged}/zeroed.dfm
                RESULT_VARIABLE differs)
file(GLOB left RELATIVE ${damaged} ${damaged}/* ${damaged}/.*)
if(rc EQUAL 0 OR differs OR NOT left STREQUAL "zeroed.dfm")
  message(SEND_ERROR "resave of a damaged book: rc ${rc}, changed ${differs}, files '${left}'")
endif()

# Nor a book unlike its checksum file: written again it would pass as saved.
file(COPY ${DATA}/changed.dfm ${DATA}/changed.dfm.sha256 DESTINATION ${damaged})
golden_in(${damaged} resave-changed ${CLI} resave changed.dfm resaved.dfm)
if(EXISTS ${damaged}/resaved.dfm)
  message(SEND_ERROR "resave wrote a book unlike its checksum")
endif()

# new and resave never write a book that another process holds (flock(1) holds it while the
# command runs): a clear refusal, exit 1, the file as it was.
set(held ${WORK}/held)
file(REMOVE_RECURSE ${held})
file(MAKE_DIRECTORY ${held})
file(COPY ${DATA}/small.dfm DESTINATION ${held})
golden_in(${held} resave-held flock -n small.dfm ${CLI} resave small.dfm small.dfm)
golden_in(${held} new-held flock -n small.dfm ${CLI} new small.dfm)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DATA}/small.dfm ${held}/small.dfm
                RESULT_VARIABLE differs)
if(differs)
  message(SEND_ERROR "a held book was written")
endif()
# Once free, it is replaced with its mode kept and nothing left beside it but its checksum and
# the backup of the replaced file.
file(CHMOD ${held}/small.dfm PERMISSIONS OWNER_READ OWNER_WRITE)
execute_process(COMMAND ${CLI} new small.dfm WORKING_DIRECTORY ${held} RESULT_VARIABLE rc)
execute_process(COMMAND stat -c %a small.dfm WORKING_DIRECTORY ${held} OUTPUT_VARIABLE mode
                OUTPUT_STRIP_TRAILING_WHITESPACE)
file(GLOB left RELATIVE ${held} ${held}/* ${held}/.*)
file(GLOB kept ${held}/backup/small.*.dfm)
if(kept)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DATA}/small.dfm ${kept}
                  RESULT_VARIABLE differs)
endif()
if(NOT rc EQUAL 0 OR NOT mode STREQUAL "600" OR NOT left STREQUAL "backup;small.dfm;small.dfm.sha256"
   OR NOT kept OR differs)
  message(SEND_ERROR "new over a free book: rc ${rc}, mode ${mode}, files '${left}'")
endif()

# import: April's statement tried, stored, and tried again (all duplicates); May's, which overlaps
# it, has a row without a rule and one that cannot be read, so nothing is written; a card's
# statement in CP932 with its columns given; input that cannot be used.
set(imp ${WORK}/import)
file(REMOVE_RECURSE ${imp})
file(MAKE_DIRECTORY ${imp})
file(COPY ${DATA}/import/ DESTINATION ${imp})
execute_process(COMMAND ${CLI} new --year 2026 book.dfm WORKING_DIRECTORY ${imp})
set(bank import book.dfm bank-april.csv --account 普通預金 --rules rules.tsv)
golden_in(${imp} import-dry-run ${CLI} ${bank} --dry-run)
golden_in(${imp} import-april ${CLI} ${bank})
golden_in(${imp} import-april-again ${CLI} ${bank})
file(COPY_FILE ${imp}/book.dfm ${imp}/before-may.dfm)
golden_in(${imp} import-may-refused ${CLI} import book.dfm bank-may.csv --account 普通預金
          --rules rules.tsv)
file(SHA256 ${imp}/book.dfm after)
file(SHA256 ${imp}/before-may.dfm before)
if(NOT after STREQUAL before)
  message(SEND_ERROR "a refused import wrote the book")
endif()
golden_in(${imp} import-card ${CLI} import book.dfm card.tsv --account 未払金 --rules card-rules.tsv
          --encoding cp932 --columns date=1,text=2,out=3)
golden_in(${imp} import-check ${CLI} check book.dfm)
golden_in(${imp} import-missing-file ${CLI} import book.dfm none.csv --account 普通預金)
golden_in(${imp} import-missing-book ${CLI} import none.dfm bank-april.csv --account 普通預金)
golden_in(${imp} import-not-a-table ${CLI} import book.dfm not-a-table.csv --account 普通預金)
golden_in(${imp} import-no-account ${CLI} import book.dfm bank-april.csv --account 口座)
golden_in(${imp} import-bad-rules ${CLI} import book.dfm bank-april.csv --account 普通預金
          --rules rules-bad.tsv)
golden_in(${imp} import-rule-subject ${CLI} import book.dfm bank-may.csv --account 普通預金
          --rules rules-missing.tsv)
golden_in(${imp} import-bad-columns ${CLI} import book.dfm card.tsv --account 未払金
          --columns date=1,text=2)
golden_in(${imp} import-bad-encoding ${CLI} import book.dfm card.tsv --account 未払金
          --encoding sjis)

# etax: the fields of --filer, the refusals (a book without the filer's data, a year without a
# version, an unknown field; nothing written), and a file written with the data given for it
# alone (the book unchanged), its bytes against their golden (sakuseiDay is ZANFLOR_TODAY).
set(etax ${WORK}/etax)
file(REMOVE_RECURSE ${etax})
file(MAKE_DIRECTORY ${etax})
file(COPY ${DATA}/statements-loss-2026.dfm ${DATA}/statements.dfm DESTINATION ${etax})
golden_in(${etax} etax-help ${CLI} etax --help)
golden_in(${etax} etax-refused ${CLI} etax statements-loss-2026.dfm never.xtx)
golden_in(${etax} etax-year ${CLI} etax statements.dfm never.xtx)
golden_in(${etax} etax-bad-field ${CLI} etax statements-loss-2026.dfm never.xtx --filer 年収=1)
golden_in(${etax} etax ${CLI} etax statements-loss-2026.dfm kessan.xtx
          --filer 利用者識別番号=1234567890123456 --filer 税務署=神田 --filer 氏名=見本　太郎
          --filer フリガナ=ﾐﾎﾝ\ ﾀﾛｳ --filer 住所=東京都千代田区神田1-1)
if(EXISTS ${etax}/never.xtx OR NOT EXISTS ${etax}/kessan.xtx)
  message(SEND_ERROR "etax: a refused file was written, or the file was not")
elseif(UPDATE)
  file(COPY_FILE ${etax}/kessan.xtx ${DATA}/etax-kessan.xtx)
else()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DATA}/etax-kessan.xtx
                          ${etax}/kessan.xtx RESULT_VARIABLE differs)
  if(differs)
    message(SEND_ERROR "etax: kessan.xtx differs from ${DATA}/etax-kessan.xtx")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DATA}/statements-loss-2026.dfm
                        ${etax}/statements-loss-2026.dfm RESULT_VARIABLE differs)
if(differs)
  message(SEND_ERROR "etax --filer changed the book")
endif()
