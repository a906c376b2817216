#pragma once
// Installs the track readers and writers of this library in the track format
// registry of gpsdata. The application and the tests call it once.
void Registra_Formatos_GPS();
