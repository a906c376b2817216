#!/usr/bin/env python3
"""Fails when a message the program shows or logs is a Spanish literal.

Messages reach the user through the language file (data/idioma.def), which
holds each in English and Spanish; the program's log is written in English.
A literal below came back into the sources once already: it is named here
with the file and line where it stands.
"""
import os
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
]
SKIP_FOLDERS = {"tests", "bench", "build", "cmake", "tools", "data", "docs", "fuzz", ".git", ".ci"}
EXTENSIONS = (".cpp", ".h")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    found = []
    for top in sorted(os.listdir(root)):
        if top in SKIP_FOLDERS or top.startswith("build") or not os.path.isdir(os.path.join(root, top)):
            continue
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(EXTENSIONS):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for n, line in enumerate(f, 1):
                        for text in KNOWN:
                            if '"' in line and text in line:
                                found.append(f"{os.path.relpath(path, root)}:{n}: \"{text}\"")
    for f in found:
        print(f)
    if found:
        print(f"{len(found)} Spanish literal(s) in messages: route them through data/idioma.def")
        return 1
    print("no known Spanish literal in messages")
    return 0


if __name__ == "__main__":
    sys.exit(main())
