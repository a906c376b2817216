#pragma once
// The texts of the port interface's requests as the main window reads them:
// fields split at a separator keeping empty fields in their place (an empty
// description must not move the coordinates up a field), and numbers read as
// decimal texts. A waypoint request in the port's datum 0.
#include <optional>
#include <string>
#include <vector>

// Every field, empty ones included ("a,,b" gives three).
std::vector<std::string> Divide_Campos(const std::string& texto, char separador);
// The whole field as a decimal number; nothing for an empty or partial one.
std::optional<double> Numero_Campo(const std::string& campo);

// Request 12: name, description, longitude, latitude, altitude and an
// optional symbol (an empty sixth field is no symbol).
struct TPeticionWaypoint {
  std::string Nombre, Descripcion, Simbolo;
  double Longitud = 0, Latitud = 0, Altitud = 0;
};
// Nothing for fewer than five fields or a coordinate that does not read.
std::optional<TPeticionWaypoint> Lee_Peticion_Waypoint(const std::string& texto);
// The scale of requests 11 and 14: s becomes 1/s above 0.0001.
double Escala_Peticion(double s);
