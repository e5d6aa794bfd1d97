@echo off
rem Rebuilds a board's last-callers report from the board's event or from the
rem Task Scheduler, says so when it fails, and publishes the report after a
rem good run. Keep it beside brindlex.exe.
rem
rem   brindlex-event.cmd BOARD-FOLDER [PUBLISHED-COPY]
rem
rem For instance, from the board's event, every quarter of an hour:
rem
rem   C:\brindlex\brindlex-event.cmd C:\BBS C:\BBS\BULLETIN\LASTTEN.TXT
rem
rem brindlex.exe takes no arguments and reads brindlex.dat in the current
rem folder, so the script runs it in the board's folder. Standard input comes
rem from NUL, so an error never waits for a key. Exit status 0 means the
rem report was written; 255 means brindlex stopped at its first failure and
rem printed one error line. A run that fails while it reads the caller log
rem leaves the report empty, so the report is copied to PUBLISHED-COPY only
rem after a good run, and a failed run leaves the last good copy on show.
rem
rem The report published is the file that the second line of brindlex.dat
rem names (up to a comma; quotation marks around it go), found in the
rem board's folder. The script prints nothing when all is well, and ends with
rem brindlex's exit status; 1 when the report could not be found or published,
rem 2 for wrong arguments.
setlocal EnableExtensions DisableDelayedExpansion
if "%~1"=="" goto usage
if not "%~3"=="" goto usage
set "program=%~dp0brindlex.exe"
set "published="
if not "%~2"=="" set "published=%~f2"
set "console=%TEMP%\brindlex-%RANDOM%%RANDOM%.txt"
if not exist "%~1\" goto usage
pushd "%~1"

"%program%" <NUL >"%console%" 2>&1
set "status=%ERRORLEVEL%"
if not "%status%"=="0" (
  echo brindlex failed in %~1 ^(exit status %status%^):
  type "%console%"
  del "%console%" 2>NUL
  popd
  exit /b %status%
)
del "%console%" 2>NUL
if not defined published (
  popd
  exit /b 0
)

set "report="
for /f "usebackq skip=1 tokens=1 delims=," %%R in ("brindlex.dat") do (
  if not defined report set "report=%%~R"
)
if not defined report (
  echo brindlex ran in %~1, but brindlex.dat names no report; nothing was published
  popd
  exit /b 1
)
if not exist "%report%" (
  echo brindlex ran in %~1, but no file was found for the report %report%; nothing was published
  popd
  exit /b 1
)

rem Copy, then rename: the board never shows a half-written file.
copy /y /b "%report%" "%published%.new" >NUL 2>&1
if not exist "%published%.new" goto publish_failed
move /y "%published%.new" "%published%" >NUL 2>&1
if exist "%published%.new" goto publish_failed
popd
exit /b 0

:publish_failed
echo brindlex wrote %report%, but it could not be published as %published%
del "%published%.new" 2>NUL
popd
exit /b 1

:usage
echo usage: %~nx0 BOARD-FOLDER [PUBLISHED-COPY]
exit /b 2
