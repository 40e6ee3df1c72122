#!/usr/bin/env bash
# /allusers as a deployment tool runs it: a quiet run of the administrator (Wine's user is an
# elevated one) from a deployment folder, on profiles planted in this prefix: ProfileList
# entries, folders, and NTUSER.DAT files saved with RegSaveKeyW, a signed-in user's loaded below
# HKEY_USERS. One line per profile, one exit code.
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox all-users
# A hive loaded below HKEY_USERS lasts only while some program of the prefix runs, persistent
# wineserver or not: this one keeps the signed-in user's loaded for the whole test.
(wine cmd /c "ping -n 900 127.0.0.1 > nul" </dev/null >/dev/null 2>&1 &)

BOB_SID='S-1-5-21-1-2-3-1001'
BOB_WIN='C:\users\bob'
BOB_LOCAL="$WINEPREFIX/drive_c/users/bob/AppData/Local"
DEPLOY="$WINEPREFIX/drive_c/Deploy"
mkdir -p "$DEPLOY"
cp "$E2E_EXE" "$DEPLOY/TalvoUninstaller.exe"

# plant_profile SID WINDOWS_FOLDER INSTALLED(1/0) SIGNED_IN(1/0)
plant_profile() {
    local report="$TALVO_WINE_ROOT/plant-profile.txt"
    TALVO_ENGINE_CHILD=1 TALVO_ENGINE_PROFILE_SID="$1" TALVO_ENGINE_PROFILE_FOLDER="$2" \
        TALVO_ENGINE_PROFILE_INSTALLED="$3" TALVO_ENGINE_PROFILE_SIGNED_IN="$4" \
        wine "$TALVO_BUILD_DIR/tests_uninstaller.exe" --gtest_filter=EngineChild.PlantProfile </dev/null >"$report" 2>&1
    grep -q 'PASSED' "$report" || { cat "$report"; return 1; }
}
bob_key_missing() { talvo_reg_told_missing "HKU\\$BOB_SID\\$1"; }
bob_hive_loaded() { talvo_reg_query "HKU\\$BOB_SID" >/dev/null; }
bob_folders_gone() {
    local folder
    for folder in "${TALVO_APP_FOLDERS[@]}"; do
        [ ! -e "$BOB_LOCAL/$folder" ] || return 1
    done
    [ ! -e "$WINEPREFIX/drive_c/users/bob/Desktop/Talvo.lnk" ]
}

# Without /allusers: the administrator has no installation of their own, Bob has one.
check "Bob's signed-in profile is planted" plant_profile "$BOB_SID" "$BOB_WIN" 1 1
check "Bob's installation is there" test -e "$BOB_LOCAL/BrantEmber/sub/file.txt"
run_quiet "$DEPLOY/TalvoUninstaller.exe" "/quiet"
check "without /allusers: the exit code is 1604, not 1605" exit_code_is 1604
check "without /allusers: a Warn line names the other profiles and /allusers" \
    log_has '<Warn> .*Not installed for this user, but for 1 other profiles: /allusers removes it from every profile$'
check "without /allusers: Bob's installation stays" test -e "$BOB_LOCAL/BrantEmber/sub/file.txt"

# /allusers: Bob's client runs from his folder, and the administrator has an installation too.
plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
cp "$TALVO_DUMMY_CLIENT" "$BOB_LOCAL/BrantEmber/Talvo.exe"
(cd "$TALVO_USER_DIR" && wine "$BOB_LOCAL/BrantEmber/Talvo.exe" </dev/null >/dev/null 2>&1 &)
# Both Talvo.exe processes, the administrator's and Bob's, run before the uninstall starts.
two_clients_run() { [ "$(talvo_running_processes Talvo.exe | wc -l)" -ge 2 ]; }
check "Bob's client runs" wait_until 10 two_clients_run
run_quiet "$DEPLOY/TalvoUninstaller.exe" "/allusers"
check "/allusers: the exit code is 0" exit_code_is 0
check "/allusers: no window was mapped" no_new_window
check "/allusers: the administrator's own installation is gone" everything_removed
check "/allusers: Bob's folders and shortcut are gone" bob_folders_gone
check "/allusers: Bob's keys are gone" bob_key_missing 'SOFTWARE\Brant\Ember'
check "/allusers: Bob's entry is gone" bob_key_missing 'SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\BrantTalvo'
check "/allusers: Bob's Run value is gone" \
    talvo_reg_told_missing "HKU\\$BOB_SID\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run" /v BrantEmber
check "/allusers: Bob's hive is still loaded" bob_hive_loaded
check "/allusers: every client has ended" test -z "$(talvo_running_processes Talvo.exe BrantCollabHost.exe)"
check "/allusers: one line for Bob's profile" log_has "<Info> .*Profile $BOB_SID \\(C:.users.bob\\): removed$"
check "/allusers: one line for the administrator's profile" log_has '<Info> .*Profile S-1-5-21-[0-9-]+ \(C:.users.[^)]+\): removed$'
check "/allusers: the deployment copy stays" test -e "$DEPLOY/TalvoUninstaller.exe"
check "/allusers: the log says the exit code" log_has '<Info> .*Exit code 0: removed$'

# Nothing left anywhere: 1605, and nothing changed.
echo "kept" >"$BOB_LOCAL/keep.txt"
run_quiet "$DEPLOY/TalvoUninstaller.exe" "/allusers"
check "/allusers without the product: the exit code is 1605" exit_code_is 1605
exit_code_is 1605 || log_text | tail -60 || true
check "/allusers without the product: Bob's other files stay" test -e "$BOB_LOCAL/keep.txt"

# A signed-out user: their NTUSER.DAT is loaded for the run under a temporary name and unloaded
# after it (Wine then throws the hive's changes away, so their keys are checked by the unit
# tests while the hive is loaded); their folders go.
CAROL_LOCAL="$WINEPREFIX/drive_c/users/carol/AppData/Local"
carol_folders_gone() {
    local folder
    for folder in "${TALVO_APP_FOLDERS[@]}"; do
        [ ! -e "$CAROL_LOCAL/$folder" ] || return 1
    done
}
no_temporary_hive_loaded() {
    local listing
    listing="$(wine reg query HKU </dev/null 2>&1)" || return 1
    ! printf '%s' "$listing" | grep -q 'TalvoUninstaller-'
}
check "Carol's signed-out profile is planted" plant_profile 'S-1-5-21-1-2-3-1002' 'C:\users\carol' 1 0
check "Carol's installation is there" test -e "$CAROL_LOCAL/BrantEmber/sub/file.txt"
run_quiet "$DEPLOY/TalvoUninstaller.exe" "/allusers"
check "signed out: the exit code is 0" exit_code_is 0
check "signed out: Carol's folders are gone" carol_folders_gone
check "signed out: no hive of the run stays loaded" no_temporary_hive_loaded
check "signed out: one line for Carol's profile" log_has '<Info> .*Profile S-1-5-21-1-2-3-1002 \(C:.users.carol\): removed$'

# A file held open in one profile: 1603, that profile's line says so and the log names the
# file, and the other profile is clean all the same.
DAVE_LOCAL="$WINEPREFIX/drive_c/users/dave/AppData/Local"
ERIN_LOCAL="$WINEPREFIX/drive_c/users/erin/AppData/Local"
check "Dave's signed-out profile is planted" plant_profile 'S-1-5-21-1-2-3-1003' 'C:\users\dave' 1 0
check "Erin's signed-out profile is planted" plant_profile 'S-1-5-21-1-2-3-1004' 'C:\users\erin' 1 0
check "a helper holds a file in Dave's profile" \
    hold_file_open 'C:\users\dave\AppData\Local\BrantTalvoLauncher\sub\file.txt'
run_quiet "$DEPLOY/TalvoUninstaller.exe" "/allusers"
check "held file: the exit code is 1603" exit_code_is 1603
check "held file: the log names the held file" log_has '<Warn> .*Left behind: .*\\users\\dave\\AppData\\Local\\BrantTalvoLauncher\\sub\\file\.txt$'
check "held file: Dave's line says items were left" \
    log_has '<Info> .*Profile S-1-5-21-1-2-3-1003 \(C:.users.dave\): items left behind$'
check "held file: Erin's profile is clean" \
    log_has '<Info> .*Profile S-1-5-21-1-2-3-1004 \(C:.users.erin\): removed$'
check "held file: Erin's folders are gone" bash -c '! ls "$1"/BrantEmber "$1"/BrantTalvoLauncher >/dev/null 2>&1' _ "$ERIN_LOCAL"
release_file

# A user who made their Programs folder a link to a folder outside their profile: nothing
# there is touched, and the item is named as left.
FRANK_LOCAL="$WINEPREFIX/drive_c/users/frank/AppData/Local"
OUTSIDE="$WINEPREFIX/drive_c/Outside"
check "Frank's signed-out profile is planted" plant_profile 'S-1-5-21-1-2-3-1005' 'C:\users\frank' 1 0
mkdir -p "$OUTSIDE/Brant Ember"
echo "canary" >"$OUTSIDE/Brant Ember/canary.txt"
rm -rf "$FRANK_LOCAL/Programs"
ln -s "$OUTSIDE" "$FRANK_LOCAL/Programs"
run_quiet "$DEPLOY/TalvoUninstaller.exe" "/allusers"
check "link on the way: the folder it leads to is untouched" test -e "$OUTSIDE/Brant Ember/canary.txt"
check "link on the way: the link itself stays" test -L "$FRANK_LOCAL/Programs"
check "link on the way: a Warn line names it" log_has '<Warn> .*users\\frank\\AppData\\Local\\Programs'
check "link on the way: Frank's other folders are gone" bash -c '! ls "$1"/BrantEmber >/dev/null 2>&1' _ "$FRANK_LOCAL"
check "link on the way: the exit code is 1603" exit_code_is 1603
