#pragma once
// Small tools of the track, route and polar pop-ups at the point where the
// context menu opened: a track's thermals as waypoints (771), a waypoint put
// into the selected route (856), a new route (868) or drawn track (2214)
// starting there, the track point's editor (760), the signature question
// (2216) and a polar file in the polar editor (725).
class TAForm_DorodEDE;

void Instala_Utiles_Track(TAForm_DorodEDE& ventana);
