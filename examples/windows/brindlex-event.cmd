@rem SPDX-License-Identifier: MIT
@echo off
rem Rebuilds a board's last-callers report from the board's event or from the
rem Task Scheduler, says so when it fails, and publishes a copy of the report
rem only when the copy is a whole report. Keep it beside brindlex.exe.
rem
rem   brindlex-event.cmd BOARD-FOLDER [PUBLISHED-COPY]
rem
rem For instance, from the board's event, every quarter of an hour:
rem
rem   C:\brindlex\brindlex-event.cmd "C:\R&R BBS" "C:\R&R BBS\BULLETIN\LASTTEN.TXT"
rem
rem The manual (brindlex.txt, EVENT SCRIPT) says what it holds, refuses and
rem publishes; in short:
rem
rem - One run per board at a time: it holds brindlex-event.lock in the board's
rem   folder open around its run and its publish, and waits for it at most
rem   BRINDLEX_LOCK_WAIT seconds (120).
rem - A run that meets the caller log's end in mid-record (the board may be
rem   writing that record) is tried once more, 2 s later.
rem - The copy is made beside PUBLISHED-COPY, checked with
rem   "brindlex --whole-report", and only then moved into place; otherwise the
rem   last good copy stays.
rem - When "brindlex --check" warns and the list keeps no caller (MaxCallers 0
rem   from a comma in the title, a log with lines but no record), nothing is
rem   published unless BRINDLEX_PUBLISH_EMPTY=yes; other warnings are shown
rem   after the publish. Either way the script ends with 1.
rem - It refuses to run elevated (as an administrator, or as SYSTEM), unless
rem   BRINDLEX_ALLOW_ELEVATED=yes: brindlex follows links, so an account that
rem   can write the board's folder could have such a run write over any file.
rem
rem Standard input comes from NUL, so an error never waits for a key. It
rem prints nothing when all is well and ends with brindlex's exit status
rem after a failed run (255); 1 when nothing was published, after warnings,
rem or when it refuses; 2 for wrong arguments. BRINDLEX names another
rem brindlex.exe than the one beside the script.
rem
rem Every name stays a name: it is used only between quotation marks, and
rem printed only through a FOR variable (%%~N), which the command shell puts
rem in after it has read the line's special characters (& ^ ( ) %% !).
setlocal EnableExtensions DisableDelayedExpansion
rem Only the system's own tools, whatever the caller's PATH holds.
set "PATH=%SystemRoot%\System32;%SystemRoot%"
if "%~1"=="" goto usage
if not "%~3"=="" goto usage
set "board=%~1"
set "program=%BRINDLEX%"
if not defined program set "program=%~dp0brindlex.exe"
set "wait=%BRINDLEX_LOCK_WAIT%"
if not defined wait set "wait=120"
set "published="
if not "%~2"=="" set "published=%~f2"
if not exist "%board%\*" goto no_board

rem Elevated: a token of the high or the system integrity level, which is
rem what the User Account Control gives an administrator's elevated run and
rem what SYSTEM has. "net session" and "fltmc" would tell an administrator
rem too, but the first needs the Server service, and wine, where the tests
rem run, answers every process as an administrator; BRINDLEX_TEST_ELEVATED
rem makes the script take itself as elevated there.
set "elevated="
for /f "usebackq delims=" %%L in (`whoami /groups /fo csv /nh 2^>NUL`) do (
  for %%T in (%%L) do (
    if "%%~T"=="S-1-16-12288" set "elevated=1"
    if "%%~T"=="S-1-16-16384" set "elevated=1"
  )
)
if defined BRINDLEX_TEST_ELEVATED set "elevated=1"
if "%BRINDLEX_ALLOW_ELEVATED%"=="yes" set "elevated="
if defined elevated goto elevated

if not defined published goto published_checked
for %%P in ("%published%") do set "published_dir=%%~dpP"
if not exist "%published_dir%*" goto no_published_dir
if exist "%published%\*" goto published_is_folder
:published_checked

rem The console output goes to files in a folder of this run's own: a new
rem folder, since runs that start together may draw the same random numbers.
set "tries=0"
:new_work
set /a tries+=1
set "work=%TEMP%\brindlex-%RANDOM%%RANDOM%"
mkdir "%work%" >NUL 2>&1
if errorlevel 1 if %tries% lss 100 goto new_work
if errorlevel 1 goto no_work
set "console=%work%\console.txt"
set "checked=%work%\check.txt"
set "verdict=%work%\whole.txt"
pushd "%board%"

rem One run per board: the lock file is held open by a redirect while the
rem run and the publish go on, and a second holder cannot open it ("Sharing
rem violation.", which :try_lock keeps off the output). Its errorlevel says
rem nothing, so "held" tells whether the run went on.
set "waited=0"
set "done_status=1"
:lock
set "held="
call :try_lock 2>NUL
if defined held goto end
if not exist "brindlex-event.lock" goto no_lock
if %waited% geq %wait% goto busy
ping -n 2 127.0.0.1 >NUL
set /a waited+=1
goto lock

:try_lock
call :locked 2>"brindlex-event.lock"
exit /b 0

rem The run and the publish, with the lock held; standard error is the lock
rem file here, so every message goes to standard output.
:locked
set "held=1"
set "try="
call :run
if "%status%"=="0" goto ran
rem The board writes a record's marker line, then its detail line: a run
rem between the two meets the end in mid-record (62, or 5 for a detail line
rem cut short). One more try, once the board has had time to finish it.
set "again="
for /f "usebackq tokens=1-5" %%A in ("%console%") do (
  if "%%A %%B %%C %%D %%E"=="Input past end of file" set "again=1"
  if "%%A %%B %%C %%D %%E"=="Illegal function call in module" set "again=1"
)
if not defined again goto ran
ping -n 3 127.0.0.1 >NUL
call :run
set "try=, on the second try, 2 s after the first, in case the board was still writing the log's last record"
:ran
if not "%status%"=="0" goto failed
set "done_status=0"
if not defined published exit /b 0

rem The report's path, from the one line of --check that holds it (0 is a
rem clean board, 1 a board with warnings; 255 an error).
"%program%" --check <NUL >"%checked%" 2>&1
set "check_status=%ERRORLEVEL%"
set "done_status=1"
if not "%check_status%"=="0" if not "%check_status%"=="1" goto check_failed
set "report="
set "paths=0"
for /f "usebackq tokens=1,* delims=:" %%A in ("%checked%") do (
  if "%%A"=="Report path" (
    set "report=%%B"
    set /a paths+=1
  )
)
if "%paths%"=="0" goto no_report_path
rem Two such lines would mean that a name printed before it held a line end.
if not "%paths%"=="1" goto two_report_paths
rem The space after the label's colon.
set "report=%report:~1%"
if not exist "%report%" goto no_report
if exist "%report%\*" goto no_report

rem Warnings that mean an empty list keep the last good copy on show.
if not "%check_status%"=="1" goto publish
set "kept="
for /f "usebackq tokens=1,2" %%A in ("%checked%") do if "%%A"=="Kept:" set "kept=%%B"
if not "%kept%"=="0" goto publish
if "%BRINDLEX_PUBLISH_EMPTY%"=="yes" goto publish
call :warnings
for %%R in ("%report%") do for %%B in ("%board%") do echo brindlex wrote %%~R, but brindlex --check in %%~B warns and keeps no caller, so nothing was published and the last good copy stays: mend what the warnings name, or set BRINDLEX_PUBLISH_EMPTY=yes to publish the empty list
exit /b 0

rem Copy to a new file of a name no one could know beforehand, beside the
rem published copy; check the copy, not the report, which a run outside this
rem script may be rewriting (through standard input, since the command shell
rem opens any name); then move it into place: the board never shows a
rem half-written file.
:publish
set "copy=%published%.%RANDOM%%RANDOM%.new"
if exist "%copy%" goto publish
copy /y /b "%report%" "%copy%" >NUL 2>&1
if not exist "%copy%" goto copy_failed
"%program%" --whole-report - <"%copy%" >NUL 2>"%verdict%"
if errorlevel 1 goto not_whole
move /y "%copy%" "%published%" >NUL 2>&1
if exist "%copy%" goto move_failed
set "done_status=0"
if not "%check_status%"=="1" exit /b 0
call :warnings
for %%B in ("%board%") do echo brindlex --check in %%~B warns; the report was published: mend what the warnings name
set "done_status=1"
exit /b 0

:warnings
for /f "usebackq tokens=1,* delims=:" %%A in ("%checked%") do if "%%A"=="Warning" echo Warning:%%B
exit /b 0

:run
"%program%" <NUL >"%console%" 2>&1
set "status=%ERRORLEVEL%"
exit /b 0

:failed
for %%B in ("%board%") do echo brindlex failed in %%~B (exit status %status%%try%):
type "%console%"
rem What --check finds. When it fails too, it fails where the run did, and
rem what follows the run's lines is the place and what is wrong there; when
rem it finds no error, its findings from the LogFile line on are shown.
"%program%" --check <NUL >"%checked%" 2>&1
set "check_status=%ERRORLEVEL%"
for %%B in ("%board%") do echo brindlex --check in %%~B (exit status %check_status%):
set "first=0"
for /f "usebackq delims=" %%L in ("%console%") do set /a first+=1
set /a first+=1
if "%check_status%"=="255" goto verdict
set "line_number=0"
set "first="
for /f "usebackq tokens=1 delims=:" %%A in ("%checked%") do (
  set /a line_number+=1
  if "%%A"=="LogFile" if not defined first set /a first=line_number
)
if not defined first set "first=1"
:verdict
set "line_number=0"
set "shown="
for /f "usebackq delims=" %%L in ("%checked%") do (
  call :count_line
  if defined print echo %%L
)
if not defined shown type "%checked%"
if defined published echo Nothing was published.
set "done_status=%status%"
exit /b 0

rem Counts a line of the verdict's loop; "print" says whether it is shown.
:count_line
set /a line_number+=1
set "print="
if %line_number% geq %first% (
  set "print=1"
  set "shown=1"
)
exit /b 0

:check_failed
for %%B in ("%board%") do echo brindlex ran in %%~B, but brindlex --check then failed (exit status %check_status%); nothing was published
type "%checked%"
exit /b 0

:no_report_path
rem --check leaves the line out for a device, and for a path that the
rem console's code page cannot carry. A DOS path holds no comma, so what
rem follows the first one says which.
set "kind="
for /f "usebackq tokens=1,* delims=," %%A in ("%checked%") do (
  for /f "tokens=1-3" %%X in ("%%A x x x") do if "%%X"=="Report:" (
    for /f "tokens=1-3" %%U in ("%%B") do set "kind=%%U %%V %%W"
  )
)
if not "%kind%"=="the existing file" if not "%kind%"=="a new file" goto report_is_device
for %%B in ("%board%") do echo brindlex ran in %%~B, but the report's path holds a letter that the command shell's code page cannot carry (such as an emoji or a Greek letter), so brindlex --check could not give it; nothing was published: rename the folder, or name the report in brindlex.dat by the short name that dir /x shows
exit /b 0

:report_is_device
for %%B in ("%board%") do echo brindlex ran in %%~B, but its report is a device, which is not copied; nothing was published: name a file as the report in brindlex.dat
exit /b 0

:two_report_paths
for %%B in ("%board%") do echo brindlex ran in %%~B, but brindlex --check gives %paths% "Report path:" lines, since a name before them holds a line end; nothing was published: mend brindlex.dat
exit /b 0

:no_report
for %%R in ("%report%") do for %%B in ("%board%") do echo brindlex ran in %%~B, but the report %%~R that brindlex --check names is no file; nothing was published
exit /b 0

:copy_failed
for %%R in ("%report%") do for %%P in ("%published%") do echo brindlex wrote %%~R, but it could not be published as %%~P: the copy could not be made beside it (a full disk, or no right to write there)
del "%copy%" >NUL 2>&1
exit /b 0

:not_whole
rem The reason, from "brindlex: standard input is not a whole report: REASON."
set "fault= ?."
for /f "usebackq tokens=2,* delims=:" %%A in ("%verdict%") do set "fault=%%B"
set "fault=%fault:~1,-1%"
del "%copy%" >NUL 2>&1
for %%R in ("%report%") do for %%P in ("%published%") do echo brindlex wrote %%~R, but it could not be published as %%~P: its copy was not a whole report (%fault%): a run outside this script may have been rewriting the report, or it is no report of this program's; the last good copy stays, and the next run publishes again
exit /b 0

:move_failed
for %%R in ("%report%") do for %%P in ("%published%") do echo brindlex wrote %%~R, but it could not be published as %%~P: the copy could not be moved into place
del "%copy%" >NUL 2>&1
exit /b 0

:end
rmdir /s /q "%work%" >NUL 2>&1
popd
exit /b %done_status%

:no_lock
for %%B in ("%board%") do echo brindlex-event.cmd: cannot open brindlex-event.lock in %%~B, which keeps runs for this board apart: let this account write in the board's folder; nothing was done
set "done_status=1"
goto end

:busy
for %%B in ("%board%") do echo brindlex-event.cmd: another run for %%~B has held its brindlex-event.lock for %wait% seconds; nothing was done. If it hangs (a caller log that never ends), stop it.
set "done_status=1"
goto end

:no_work
for %%W in ("%TEMP%") do echo brindlex-event.cmd: no folder for the console output could be made in %%~W
exit /b 1

:no_board
for %%B in ("%board%") do echo brindlex-event.cmd: %%~B is no folder: give the board's folder, the one that holds brindlex.dat
exit /b 2

:no_published_dir
for %%D in ("%published_dir%.") do echo brindlex-event.cmd: the folder of the published copy, %%~fD, does not exist: make it, or name another published copy; nothing was done
exit /b 1

:published_is_folder
for %%P in ("%published%") do echo brindlex-event.cmd: the published copy %%~P is a folder: name the file to publish, such as %%~P\LASTTEN.TXT; nothing was done
exit /b 1

:elevated
echo brindlex-event.cmd: refusing to run elevated (as an administrator, or as SYSTEM): brindlex follows links, so an account that can write the board's folder could have this run write over any file. Run it as the board's own account (schtasks /RU), or set BRINDLEX_ALLOW_ELEVATED=yes when only administrators can write the board's folder and brindlex.dat.
exit /b 1

:usage
for %%S in ("%~nx0") do echo usage: %%~S BOARD-FOLDER [PUBLISHED-COPY]
exit /b 2
