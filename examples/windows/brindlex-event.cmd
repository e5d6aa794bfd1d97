@rem SPDX-License-Identifier: MIT
@echo off
rem Rebuilds a board's last-callers report from the board's event or from the
rem Task Scheduler, says so when it fails, and publishes the report after a
rem good run. Keep it beside brindlex.exe.
rem
rem   brindlex-event.cmd BOARD-FOLDER [PUBLISHED-COPY]
rem
rem For instance, from the board's event, every quarter of an hour:
rem
rem   C:\brindlex\brindlex-event.cmd "C:\R&R BBS" "C:\R&R BBS\BULLETIN\LASTTEN.TXT"
rem
rem Run it as the user who owns the board, never as an administrator in a
rem folder that another user can write: brindlex follows links, so that user
rem could name a link as the report and have the administrator's run write
rem over any file of the system.
rem
rem brindlex.exe takes no arguments and reads brindlex.dat in the current
rem folder, so the script runs it in the board's folder. Standard input comes
rem from NUL, so an error never waits for a key. Exit status 0 means the
rem report was written; 255 means brindlex stopped at its first failure and
rem printed one error line. A run that fails while it reads the caller log
rem leaves the report empty, so the report is copied to PUBLISHED-COPY only
rem after a good run, and a failed run leaves the last good copy on show.
rem After a failed run the script also shows what "brindlex --check" finds:
rem the file, the line and what is wrong there.
rem
rem The report published is the file named by the line "Report path: " of
rem "brindlex --check". The script prints nothing when all is well, and ends
rem with brindlex's exit status; 1 when the report could not be found or
rem published, 2 for wrong arguments.
rem
rem Every name stays a name: it is used only between quotation marks, and
rem printed only through a FOR variable (%%~N), which the command shell puts
rem in after it has read the line's special characters (& ^ ( ) %% !).
setlocal EnableExtensions DisableDelayedExpansion
if "%~1"=="" goto usage
if not "%~3"=="" goto usage
set "board=%~1"
set "program=%~dp0brindlex.exe"
set "published="
if not "%~2"=="" set "published=%~f2"
if not exist "%board%\*" goto usage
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
pushd "%board%"

"%program%" <NUL >"%console%" 2>&1
set "status=%ERRORLEVEL%"
if not "%status%"=="0" goto failed
if not defined published goto done

rem The report's path, from the one line of --check that holds it (0 is a
rem clean board, 1 a board with warnings; 255 an error).
"%program%" --check <NUL >"%checked%" 2>&1
set "check_status=%ERRORLEVEL%"
if not "%check_status%"=="0" if not "%check_status%"=="1" goto check_failed
set "report="
set "paths=0"
for /f "usebackq tokens=1,* delims=:" %%A in ("%checked%") do (
  if "%%A"=="Report path" (
    set "report=%%B"
    set /a paths+=1
  )
)
rem Two such lines would mean that a name printed before it held a line end.
if not "%paths%"=="1" goto no_report
rem The space after the label's colon.
set "report=%report:~1%"
if not exist "%report%" goto no_report
if exist "%report%\*" goto no_report

rem Copy to a new file of a name no one could know beforehand, in the
rem published folder, then rename: the board never shows a half-written file.
:new_name
set "copy=%published%.%RANDOM%%RANDOM%.new"
if exist "%copy%" goto new_name
copy /y /b "%report%" "%copy%" >NUL 2>&1
if not exist "%copy%" goto publish_failed
move /y "%copy%" "%published%" >NUL 2>&1
if exist "%copy%" goto publish_failed
goto done

:failed
for %%B in ("%board%") do echo brindlex failed in %%~B (exit status %status%):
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
goto end

:check_failed
for %%B in ("%board%") do echo brindlex ran in %%~B, but brindlex --check then failed (exit status %check_status%); nothing was published
type "%checked%"
set "done_status=1"
goto end

:no_report
for %%B in ("%board%") do echo brindlex ran in %%~B, but brindlex --check names no report file; nothing was published
set "done_status=1"
goto end

:publish_failed
for %%R in ("%report%") do for %%P in ("%published%") do echo brindlex wrote %%~R, but it could not be published as %%~P
del "%copy%" >NUL 2>&1
set "done_status=1"
goto end

:done
set "done_status=0"

:end
rmdir /s /q "%work%" >NUL 2>&1
popd
exit /b %done_status%

:no_work
for %%W in ("%TEMP%") do echo brindlex-event.cmd: no folder for the console output could be made in %%~W
exit /b 1

rem Counts a line of the verdict's loop; "print" says whether it is shown.
:count_line
set /a line_number+=1
set "print="
if %line_number% geq %first% (
  set "print=1"
  set "shown=1"
)
exit /b 0

:usage
for %%S in ("%~nx0") do echo usage: %%~S BOARD-FOLDER [PUBLISHED-COPY]
exit /b 2
