"""The NSIS installer under Wine: a silent install, an upgrade in place that drops files the new
build no longer has, and an uninstall that leaves the app's settings and the user's own files.
Arguments: the wine binary and the folder run.sh built the installers in."""
import glob
import os
import subprocess
import sys

wine, work = sys.argv[1], sys.argv[2]
prefix = os.environ["WINEPREFIX"]
problems = []


def run(*args):
    subprocess.run([wine, *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    # The uninstaller hands over to a copy of itself: wait for every Wine process to end.
    subprocess.run([os.path.join(os.path.dirname(wine), "wineserver"), "-w"], timeout=300)


def reg(key, name):
    out = subprocess.run([wine, "reg", "query", key, "/v", name], capture_output=True, text=True, timeout=120).stdout
    for line in out.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3 and parts[0] == name:
            return parts[2].strip()
    return None


def check(condition, text):
    if not condition:
        problems.append(text)


uninstall_key = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quivo"
settings_key = r"HKCU\Software\Quivo\Quivo"
users = os.path.join(prefix, "drive_c", "users")

# A machine that had Quivo before, with its settings.
for old in glob.glob(os.path.join(users, "*", "AppData", "Local", "Programs", "Quivo")):
    subprocess.run(["rm", "-rf", old])
subprocess.run([wine, "reg", "delete", uninstall_key, "/f"], capture_output=True, timeout=120)
subprocess.run([wine, "reg", "add", settings_key, "/v", "api_server_base_url", "/d", "http://shop.local:3000", "/f"],
               capture_output=True, timeout=120)

run(os.path.join(work, "quivo-1.0.0+1-installer.exe"), "/S")
homes = glob.glob(os.path.join(users, "*", "AppData", "Local", "Programs", "Quivo"))
check(len(homes) == 1, f"installed into {homes}")
home = homes[0] if homes else "/nonexistent"
for f in ["QUIVO.exe", "data/app.so", "Qt6Core.dll", "platforms/qwindows.dll", "styles/qmodernwindowsstyle.dll", "uninstall.exe"]:
    check(os.path.isfile(os.path.join(home, f)), f"{f} not installed")
shortcut = glob.glob(os.path.join(users, "*", "AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs", "Quivo.lnk"))
check(len(shortcut) == 1, "no Start-menu entry")
check((reg(uninstall_key, "DisplayVersion") or "").endswith("1.0.0+1"), "no uninstall entry for 1.0.0+1")

# Build 2 no longer ships one style plug-in; the user keeps a file of their own in the folder.
with open(os.path.join(home, "notes.txt"), "w") as f:
    f.write("mine\n")
run(os.path.join(work, "quivo-1.0.0+2-installer.exe"), "/S")
check((reg(uninstall_key, "DisplayVersion") or "").endswith("1.0.0+2"), "upgrade did not register 1.0.0+2")
check((reg(uninstall_key, "InstallLocation") or "").endswith("Quivo"), "install location lost")
check(os.path.isfile(os.path.join(home, "QUIVO.exe")), "upgrade did not install into the same folder")
check(not os.path.exists(os.path.join(home, "styles", "qmodernwindowsstyle.dll")), "a file of the old build stayed")

run(os.path.join(home, "uninstall.exe"), "/S")
for f in ["QUIVO.exe", "data", "Qt6Core.dll", "platforms", "uninstall.exe"]:
    check(not os.path.exists(os.path.join(home, f)), f"{f} left after uninstalling")
check(os.path.isfile(os.path.join(home, "notes.txt")), "the user's own file was removed")
check(not glob.glob(os.path.join(users, "*", "AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs", "Quivo.lnk")),
      "Start-menu entry left")
check(reg(uninstall_key, "DisplayName") is None, "uninstall entry left")
check((reg(settings_key, "api_server_base_url") or "").endswith("http://shop.local:3000"), "the app's settings were removed")

for p in problems:
    print(f"installer: {p}")
print("installer: install, upgrade and uninstall as expected" if not problems else f"installer: {len(problems)} problem(s)")
sys.exit(1 if problems else 0)
