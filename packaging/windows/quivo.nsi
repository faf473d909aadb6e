; Quivo installer: per user, no administrator rights. Installs QUIVO.exe, data\app.so and the
; Qt runtime that windeployqt gathered, all from one staged folder:
;   makensis -DSTAGE=<folder> -DVERSION=1.0.0 -DBUILD_NUMBER=1 -DICON=<quivo.ico> -DOUTFILE=<setup.exe> quivo.nsi
; Installing again over an installation upgrades it in place. Neither the installer nor the
; uninstaller touches the app's settings (HKCU\Software\Quivo\Quivo) or its stored sign-in.
Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!ifndef STAGE
  !error "STAGE must name the folder with QUIVO.exe, data\app.so and the Qt runtime"
!endif
!ifndef VERSION
  !define VERSION "1.0.0"
!endif
!ifndef BUILD_NUMBER
  !define BUILD_NUMBER "1"
!endif
!ifndef OUTFILE
  !define OUTFILE "quivo-${VERSION}+${BUILD_NUMBER}.exe"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quivo"

Name "Quivo"
OutFile "${OUTFILE}"
; The user's own Program Files folder (FOLDERID_UserProgramFiles).
InstallDir "$LOCALAPPDATA\Programs\Quivo"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.${BUILD_NUMBER}"
VIAddVersionKey "ProductName" "Quivo"
VIAddVersionKey "CompanyName" "Quivo"
VIAddVersionKey "FileDescription" "Quivo installer"
VIAddVersionKey "FileVersion" "${VERSION}+${BUILD_NUMBER}"
VIAddVersionKey "ProductVersion" "${VERSION}+${BUILD_NUMBER}"
VIAddVersionKey "LegalCopyright" "Quivo"

!include "MUI2.nsh"
!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif
!define MUI_FINISHPAGE_RUN "$INSTDIR\QUIVO.exe"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; What an installation consists of: removed before an upgrade (so no stale Qt files stay) and
; by the uninstaller. Named one by one, never the whole folder, in case it holds other files.
!macro RemoveProgramFiles
  Delete "$INSTDIR\QUIVO.exe"
  Delete "$INSTDIR\qt.conf"
  Delete "$INSTDIR\Qt6*.dll"
  Delete "$INSTDIR\D3Dcompiler_*.dll"
  Delete "$INSTDIR\opengl32sw.dll"
  Delete "$INSTDIR\vc_redist.x64.exe"
  Delete "$INSTDIR\msvcp140*.dll"
  Delete "$INSTDIR\vcruntime140*.dll"
  Delete "$INSTDIR\concrt140.dll"
  Delete "$INSTDIR\qtkeychain*.dll"
  Delete "$INSTDIR\QCoro6*.dll"
  RMDir /r "$INSTDIR\data"
  RMDir /r "$INSTDIR\generic"
  RMDir /r "$INSTDIR\iconengines"
  RMDir /r "$INSTDIR\imageformats"
  RMDir /r "$INSTDIR\networkinformation"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\printsupport"
  RMDir /r "$INSTDIR\qml"
  RMDir /r "$INSTDIR\qmltooling"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\tls"
  RMDir /r "$INSTDIR\translations"
!macroend

Section "Quivo"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  ; The app asked to close before it started us; give it a moment to let go of its files.
  Sleep 1500
  !insertmacro RemoveProgramFiles
  ; Named first, so that a stage without them fails the build rather than the user.
  File "${STAGE}\QUIVO.exe"
  SetOutPath "$INSTDIR\data"
  File "${STAGE}\data\app.so"
  SetOutPath "$INSTDIR"
  File /r /x "QUIVO.exe" /x "app.so" "${STAGE}\*.*"

  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Quivo.lnk" "$INSTDIR\QUIVO.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Quivo"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}+${BUILD_NUMBER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Quivo"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\QUIVO.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  !insertmacro RemoveProgramFiles
  Delete "$SMPROGRAMS\Quivo.lnk"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR" ; only when nothing else is left in it
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
