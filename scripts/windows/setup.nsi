; The setup program of Zarnic (made by package.sh, which defines VERSION, SIZE_KB, ICON, OUTFILE
; and the generated lists INSTALL_LIST and UNINSTALL_LIST).
;
; It installs for the user who runs it, without administrator rights, into a folder that user
; can write: the program writes Data, TEMP, its work folders and the updater beside itself.
;
; It is also the file the update list offers. The updater leaves it beside the program as
; UpZarnic.exe, and the program starts it at its next start with one argument, the running
; program's full path ("C:\...\Zarnic.exe", quoted when it holds blanks), then ends. Given
; that path, the setup replaces the program's files in that folder, leaves everything else
; there as it is, removes the pending update so that the next start does not install it
; again, and starts the program. The clerk agreed to the update in the updater already: shown,
; such a run asks nothing and only shows its progress; with /S it shows nothing.
;
; Windows keeps a running program's file, so a setup running from the folder it installs into
; goes on from a copy of itself in the user's TEMP folder; a hidden batch file removes the copy once
; it has ended. Before any file is written, the setup waits for the old program, the updater
; and the command-line tool of that folder to end (a program that has just started the update
; needs a moment to go); while one still runs nothing is touched.

Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "Zarnic"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define UNINSTALLER "Dezinstalare.exe"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
; Marks the copy that a setup started from the folder it updates hands the work over to.
!define COPY_SWITCH "/FROMCOPY"
; How long the old program gets to end, in steps of a quarter of a second.
!define WAIT_STEPS 80

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

Var OldProgram   ; the path the old program gave, when this run updates it
Var FromCopy     ; 1 in the copy that goes on for a setup started from the folder it updates
Var CopyRemoval  ; 1 once the copy's removal is arranged

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenUpdating
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenUpdating
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckFolderWritable
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenUpdating
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Porneste ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Romanian"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_ROMANIAN} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ROMANIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ROMANIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ROMANIAN} "FileDescription" "Instalare ${PRODUCT} ${VERSION}"
VIAddVersionKey /LANG=${LANG_ROMANIAN} "LegalCopyright" ""

; The arguments after the program's own name: the first one that is not a switch is the old
; program's path, in quotes or not; ${COPY_SWITCH} marks the copy.
Function ReadArguments
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  ${GetParameters} $0
  StrLen $5 $0
  StrCpy $1 0
  ${While} $1 < $5
    StrCpy $2 $0 1 $1
    ${If} $2 == " "
      IntOp $1 $1 + 1
      ${Continue}
    ${EndIf}
    StrCpy $3 " "
    ${If} $2 == '"'
      StrCpy $3 '"'
      IntOp $1 $1 + 1
    ${EndIf}
    StrCpy $4 $1
    ${DoWhile} $1 < $5
      StrCpy $2 $0 1 $1
      ${IfThen} $2 == $3 ${|} ${ExitDo} ${|}
      IntOp $1 $1 + 1
    ${Loop}
    IntOp $2 $1 - $4
    StrCpy $2 $0 $2 $4
    IntOp $1 $1 + 1
    StrCpy $3 $2 1
    ${If} $2 == "${COPY_SWITCH}"
      StrCpy $FromCopy 1
    ${ElseIf} $3 != "/"
    ${AndIf} $OldProgram == ""
    ${AndIf} $2 != ""
      StrCpy $OldProgram $2
    ${EndIf}
  ${EndWhile}
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

Function .onInit
  Call ReadArguments
  ${If} $OldProgram != ""
    GetFullPathName $OldProgram $OldProgram
    ; Anything but an existing program leaves the setup to its usual folder.
    ${If} ${FileExists} $OldProgram
      ${GetParent} $OldProgram $INSTDIR
      SetAutoClose true
    ${Else}
      StrCpy $OldProgram ""
    ${EndIf}
  ${EndIf}
  GetFullPathName $0 $EXEDIR
  GetFullPathName $1 $INSTDIR
  ${If} $0 == $1
    Call GoOnFromCopy
  ${EndIf}
FunctionEnd

Function GoOnFromCopy
  GetTempFileName $0
  Delete $0
  CreateDirectory $0
  StrCpy $1 ""
  ${If} ${Silent}
    StrCpy $1 "/S "
  ${EndIf}
  ${If} $OldProgram != ""
    StrCpy $1 '$1${COPY_SWITCH} "$OldProgram"'
  ${Else}
    ; /D= goes last, unquoted.
    StrCpy $1 "$1${COPY_SWITCH} /D=$INSTDIR"
  ${EndIf}
  ClearErrors
  CopyFiles /SILENT "$EXEPATH" "$0\ZarnicSetup-${VERSION}.exe"
  SetOutPath $TEMP
  ${IfNot} ${Errors}
    Exec '"$0\ZarnicSetup-${VERSION}.exe" $1'
  ${EndIf}
  ${If} ${Errors}
    RMDir /r $0
    MessageBox MB_OK|MB_ICONSTOP "Instalarea nu poate porni din$\r$\n$TEMP" /SD IDOK
    SetErrorLevel 2
  ${Else}
    ; Quitting here counts as a cancelled setup otherwise.
    SetErrorLevel 0
  ${EndIf}
  Quit
FunctionEnd

Function SkipWhenUpdating
  ${If} $OldProgram != ""
    Abort
  ${EndIf}
FunctionEnd

; A folder under Program Files, for one, needs rights the clerk has not got; and the program
; must be able to write beside itself later on.
Function CheckFolderWritable
  ClearErrors
  CreateDirectory $INSTDIR
  FileOpen $0 "$INSTDIR\zarnic-write-test.tmp" w
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONEXCLAMATION "Nu pot scrie in dosarul$\r$\n$INSTDIR$\r$\n$\r$\nAlegeti un dosar in care aveti drept de scriere, de exemplu C:\${PRODUCT}."
    RMDir $INSTDIR
    Abort
  ${EndIf}
  FileClose $0
  Delete "$INSTDIR\zarnic-write-test.tmp"
FunctionEnd

Function StartProgram
  SetOutPath $INSTDIR
  Exec '"$INSTDIR\Zarnic.exe"'
FunctionEnd

; A program file that cannot be opened for writing belongs to a program that still runs.
!macro BUSY_WHEN_HELD name
  ${If} $1 == ""
  ${AndIf} ${FileExists} "$INSTDIR\${name}"
    ClearErrors
    FileOpen $0 "$INSTDIR\${name}" a
    ${If} ${Errors}
      StrCpy $1 "$INSTDIR\${name}"
    ${Else}
      FileClose $0
    ${EndIf}
  ${EndIf}
!macroend

!macro WAIT_UNTIL_FREE un
; The first program file still held, or "".
Function ${un}FirstBusyFile
  Push $0
  Push $1
  StrCpy $1 ""
  !insertmacro BUSY_WHEN_HELD "Zarnic.exe"
  !insertmacro BUSY_WHEN_HELD "UpGrade.exe"
  !insertmacro BUSY_WHEN_HELD "zarnic-cli.exe"
  ; The setup itself, when the clerk chose the folder it lies in.
  ${If} "$INSTDIR\UpZarnic.exe" != $EXEPATH
    !insertmacro BUSY_WHEN_HELD "UpZarnic.exe"
  ${EndIf}
  Exch $1
  Exch
  Pop $0
FunctionEnd

Function ${un}WaitUntilFree
  Push $0
  Push $1
  StrCpy $1 0
  ${Do}
    Call ${un}FirstBusyFile
    Pop $0
    ${If} $0 == ""
      ${Break}
    ${EndIf}
    ${If} $1 == 0
      DetailPrint "Astept inchiderea programului ${PRODUCT}..."
    ${EndIf}
    IntOp $1 $1 + 1
    ${If} $1 < ${WAIT_STEPS}
      Sleep 250
      ${Continue}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Programul ${PRODUCT} este inca deschis:$\r$\n$0$\r$\n$\r$\nInchideti-l, apoi alegeti Reincercare." /SD IDCANCEL IDRETRY +3
    SetErrorLevel 2
    Abort "Programul ${PRODUCT} este inca deschis."
    StrCpy $1 0
  ${Loop}
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro WAIT_UNTIL_FREE ""
!insertmacro WAIT_UNTIL_FREE "un."

Section
  SetOutPath $INSTDIR
  Call WaitUntilFree
  ; A pending update left here would install itself again at the next start.
  Delete "$INSTDIR\UpZarnic.exe"
  Delete "$INSTDIR\UpZarnic.sig"
  ClearErrors
  !include "${INSTALL_LIST}"
  SetOutPath $INSTDIR
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "Fisierele programului nu au putut fi scrise in$\r$\n$INSTDIR" /SD IDOK
    SetErrorLevel 2
    Abort "Fisierele programului nu au putut fi scrise."
  ${EndIf}
  CreateShortcut "${SHORTCUT}" "$INSTDIR\Zarnic.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Zarnic.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function RemoveCopyLater
  ${If} $FromCopy != 1
  ${OrIf} $CopyRemoval == 1
    Return
  ${EndIf}
  StrCpy $CopyRemoval 1
  FileOpen $0 "$EXEDIR.bat" w
  FileWrite $0 ':redo$\r$\n'
  FileWrite $0 '@del "$EXEPATH"$\r$\n'
  FileWrite $0 '@if exist "$EXEPATH" goto redo$\r$\n'
  FileWrite $0 '@rd "$EXEDIR"$\r$\n'
  FileWrite $0 '@del "$EXEDIR.bat"$\r$\n'
  FileClose $0
  SetOutPath $TEMP
  ExecShell "open" "$EXEDIR.bat" "" SW_HIDE
FunctionEnd

Function .onInstSuccess
  ; A new installation offers the start on its finish page.
  ${If} $OldProgram != ""
    Call StartProgram
  ${EndIf}
  Call RemoveCopyLater
FunctionEnd

Function .onInstFailed
  Call RemoveCopyLater
FunctionEnd

; Also after a cancelled setup.
Function .onGUIEnd
  Call RemoveCopyLater
FunctionEnd

; Only what the setup put here goes: Data, the backups, TEMP, the templates and whatever else
; the program wrote stay, and with them the folder.
Section Uninstall
  SetOutPath $TEMP
  Call un.WaitUntilFree
  !include "${UNINSTALL_LIST}"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir $INSTDIR
  ; Another folder's installation, registered after this one, keeps its entry.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    Delete "${SHORTCUT}"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
