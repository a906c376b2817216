#!/usr/bin/env python3
"""Fails when a message the program shows or logs is a Spanish literal, or
when a call that shows text is given a literal instead of a language line.

Messages reach the user through the language file (data/idioma.def), which
holds each in English and Spanish; the program's log is written in English.
A literal below came back into the sources once already: it is named here
with the file and line where it stands.

The calls that show a text (message boxes, window titles, painted texts,
folder choosers, the logbook's and the track server's error boxes) take their
texts from the language file; a literal with letters among their arguments
is named with its file and line, unless ALLOWED below says why it may stand.
"""
import os
import re
import sys

# Spanish texts once written as literals into messages and log lines.
KNOWN = [
    "Baliza de ruta no encontrada",
    "Error en el mensaje",
    "ultima palabra corta",
    "Error en el número de punto del track",
    "Gravado Track",
    "Orden MovingMap",
    "Fin bucle ppal",
    "Reentra en ",
    "Anulando suspension",
    "Error en Envia_Transfer_Complete",
    "WM_QUERYENDSESSION en ",
    "WM_ENDSESSION ev ",
    "Mapa Vectorial al GPS",
    "Almanak al GPS",
    "Almanak del GPS",
    "Seleccione carpeta donde guardar",
    "Estructura Garmin desconocida",
    "Formato de Balizas desconocido",
    "Error: estructura D",
    "Datum No reconocido",
    "Error en el inicio del header",
    "Error en la longitud del paquete",
    "cabecera incorrecta",
    "de lo previsto",
    "Error en la recepción",
    "dejado de recibir paquetes",
    "Error parseando",
    "No se ha recibido session_id",
    "rx vacio",
    "Error de Conexion",
    "Mensaje incompleto",
    "no hay login",
    "Error orden STOP",
    "no hay puntos tras",
    "Error en putstatee",
    "imei nulo",
    "Fin de Login",
    "NO SE HA PODIDO",
    "NO ESTA EN LA BASE",
    "AUTENTICACIÓN NO ES",
    "DESLOGUEO",
    "para desloguear",
    "SESSION_ID que",
    "SESION FINALIZADA",
    "Error al guardar JPEG",
    "mero máximo de puntos",
    "Retraso en minutos",
    "no existe la línea",
    "Efectuar una regeneración parcial",
    "Error en la regeneración",
    "apagar el PC",
    "Debera usted esperar",
    "Error al crear la página WEB",
    "mapa vetorial cargado",
    "email del movil",
    "Entra el nombre del punto",
    "El servicio Vetra-Amigos envía",
    "Para que otros te identifiquen",
    "Ya estás conectado",
    "Itroduzca el nuevo email",
    "Agregar Vetra-Amigo",
    "setText(\"Borrar\")",
    "Enviar y recibir cada",
    "No existe protcolo VTR",
    "Falta marcador de fin",
    "path de destino nulo",
    "No se encuentra el archivo",
    "Error al copiar archivo",
    "Lee_Tags, nombre tags",
    "No se ha detecado la fecha",
    "Play Aquí",
    "fromUtf8(\"Añadir\")",
    "QStringLiteral(\"Quitar\")",
    "Error en Set_Check_Color",
    "Pais no detectado",
    "No encuentro categoria",
    "Hay que crearlo",
    "Sincronizar con VetraPocket",
    "Sincronicar con el GPS",
    "Reenviar al Servidor al Cerrar",
    "Introduzca valor del Pk",
    "Introduzca mensaje a enviar",
    "Seleccionar archivo BMP de iconos",
    "Abrir archivo de Marcas",
    "no tiene puntos. Este track",
    "Abrir todos los mapas de esta carpeta",
    "Tiempo por frame",
    "Piloto &",
    "Contorno con cruce interno",
    "Error de Triangulacion",
    "Error verificando archivo MDB",
    "Error en newTPuntVol",
    "Error en TThreadModelo3D",
    "con 'orden_nueva'",
    "MsgRepintar sin",
    "siendo procesasa",
    "QStringLiteral(\"Dia\")",
    "QStringLiteral(\"Hora\")",
    "Hacer niveles 0 y 1",
    "Falla OpenClipboard",
    "Seleccionar Carpeta de Fotos",
    "no puede descargar",
    "Tracks Binarios",
    "FAST LEIDO",
    "Objeto_Seleccionado :",
    "Nick Vetra-Amigos",
    ", \"Vetra-Amigos\"",
    "Regenerando",
    "Karte ausw",
    "(\"Alternativas\")",
]

# Calls whose text arguments the user reads.
SHOWN = re.compile(r"\b(Message_Box|setWindowTitle|drawText|Elige_Carpeta|Selecciona_Directorio|Error_Libro|Caja_Error_Envio)\s*\(")
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
# (file or "*", literal or "*"): why it may stand.
ALLOWED = {
    ("*", "Senderix"): "the product's name, the same in every language",
    ("app/main.cpp", "*"): "boxes of a start that cannot go on and of an uncaught exception: the language "
                           "file may not be loaded",
    ("base/Fichero_idioma.cpp", "*"): "the language file's own report that it is broken",
    ("base/Config_gps.cpp", "*"): "the settings are read before the language file",
    ("raster/Unit_form_top50.cpp", "Form_Paint_TOP50"): "a hidden window lent to a side library",
    ("view/Unit_form_imprimir_mapa.cpp", "&Print..."): "stands in for an empty language line",
    ("view/Unit_form_vista_total.cpp", "Overview"): "stands in for an empty language line",
}
# The platform layer lies below the language file.
SHOWN_SKIP_FOLDERS = {"platform"}


def argumentos(texto, abre):
    """The text between the parenthesis at `abre` and its match."""
    nivel, i, cadena = 0, abre, False
    while i < len(texto):
        c = texto[i]
        if cadena:
            if c == "\\":
                i += 2
                continue
            if c == '"':
                cadena = False
        elif c == '"':
            cadena = True
        elif c == "(":
            nivel += 1
        elif c == ")":
            nivel -= 1
            if nivel == 0:
                return texto[abre + 1:i]
        i += 1
    return texto[abre + 1:]


def literales_mostrados(ruta, relativa):
    with open(ruta, encoding="utf-8", errors="replace") as f:
        texto = f.read()
    for m in SHOWN.finditer(texto):
        for literal in LITERAL.findall(argumentos(texto, m.end() - 1)):
            if len(re.findall(r"[^\W\d_]", literal)) < 2:
                continue
            if any(k in ALLOWED for k in (("*", literal), (relativa, "*"), (relativa, literal))):
                continue
            yield texto.count("\n", 0, m.start()) + 1, m.group(1), literal

SKIP_FOLDERS = {"tests", "bench", "build", "cmake", "tools", "data", "docs", "fuzz", ".git", ".ci"}
EXTENSIONS = (".cpp", ".h")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    found = []
    shown = []
    for top in sorted(os.listdir(root)):
        if top in SKIP_FOLDERS or top.startswith("build") or not os.path.isdir(os.path.join(root, top)):
            continue
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(EXTENSIONS):
                    continue
                path = os.path.join(dirpath, name)
                relativa = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for n, line in enumerate(f, 1):
                        for text in KNOWN:
                            if '"' in line and text in line:
                                found.append(f"{relativa}:{n}: \"{text}\"")
                if top not in SHOWN_SKIP_FOLDERS:
                    for n, llamada, literal in literales_mostrados(path, relativa):
                        shown.append(f"{relativa}:{n}: {llamada} shows \"{literal}\"")
    for f in found:
        print(f)
    if found:
        print(f"{len(found)} Spanish literal(s) in messages: route them through data/idioma.def")
    for f in shown:
        print(f)
    if shown:
        print(f"{len(shown)} literal(s) shown to the user outside the language file: give each a line of "
              "data/idioma.def (or say in ALLOWED why it may stand)")
    if found or shown:
        return 1
    print("no known Spanish literal in messages, no literal in the calls that show text")
    return 0


if __name__ == "__main__":
    sys.exit(main())
