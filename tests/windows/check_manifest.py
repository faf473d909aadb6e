"""The program's manifest: well-formed XML that asks for the caller's rights, per-monitor (v2)
DPI awareness and declares Windows 10 and 11."""
import sys
import xml.etree.ElementTree as ET

ASM1 = "urn:schemas-microsoft-com:asm.v1"
ASM3 = "urn:schemas-microsoft-com:asm.v3"
COMPAT = "urn:schemas-microsoft-com:compatibility.v1"
WS2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"

root = ET.parse(sys.argv[1]).getroot()
problems = []
if root.tag != f"{{{ASM1}}}assembly" or root.get("manifestVersion") != "1.0":
    problems.append(f"root is {root.tag}")
identity = root.find(f"{{{ASM1}}}assemblyIdentity")
if identity is None or identity.get("version", "").count(".") != 3:
    problems.append("assemblyIdentity needs a four-part version")
level = root.find(f".//{{{ASM3}}}requestedExecutionLevel")
if level is None or level.get("level") != "asInvoker" or level.get("uiAccess") != "false":
    problems.append("requestedExecutionLevel is not asInvoker without uiAccess")
awareness = root.find(f".//{{{ASM3}}}windowsSettings/{{{WS2016}}}dpiAwareness")
if awareness is None or awareness.text.strip() != "PerMonitorV2":
    problems.append("dpiAwareness is not PerMonitorV2")
systems = {e.get("Id") for e in root.iter(f"{{{COMPAT}}}supportedOS")}
if WINDOWS_10_AND_11 not in systems:
    problems.append(f"Windows 10/11 not among {systems}")
for p in problems:
    print(f"manifest: {p}")
sys.exit(1 if problems else 0)
