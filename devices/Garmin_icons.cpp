/*
 * Translates waypoint icons between Garmin symbol numbers, the codes of other formats and names,
 * by linear search in one constant table. The name is the hub: one method turns a foreign code
 * into a name and a second turns that name into another code. Searches run from the top and the
 * first matching row wins, which makes the order of the rows part of the behaviour. Each lookup
 * has its own answer when nothing matches, in several cases the value of the Waypoint row. Nothing
 * here changes at run time, so calls may come in any order.
 */
#include "Garmin_icons.h"

#include <strings.h>

#include <cstring>
#include <string>

namespace {

// A row holds, in order, Numero, Codigo_Ozi, Codigo_MLR, Codigo_D103, Nombre_Alternativo, Nombre
// and Codigo_Magellan, with -1 or nullptr for what the icon lacks. Nombre is set in every row, and
// the lookups build their result from it without a test, so a new row needs one. Numbers, codes
// and names may repeat, and then the upper row answers. Rows such as "__8192" give a number a name
// that can be turned back into it. The rows at the end with Numero -1 exist for their MLR or
// Magellan code alone.
const TGarminIcon kIconos[] = {
    {0, 35, -1, 6, nullptr, "Marina", "w"},
    {1, 72, -1, -1, nullptr, "Bell", nullptr},
    {2, 84, -1, -1, "Diamond, Green", "Green Diamond", nullptr},
    {3, 109, -1, -1, "Diamond, Red", "Red Diamond", nullptr},
    {4, 79, -1, -1, nullptr, "diver down flag 1", nullptr},
    {5, 80, -1, -1, nullptr, "diver down flag 2", nullptr},
    {6, 2, -1, -1, nullptr, "Bank", "g"},
    {7, 23, -1, 4, nullptr, "Fishing Area", "s"},
    {8, 25, -1, 2, nullptr, "Gas Station", "o"},
    {9, 88, -1, -1, nullptr, "Horn", nullptr},
    {10, 46, -1, 1, nullptr, "Residence", "c"},
    {181, -1, -1, -1, nullptr, "Residence 2", nullptr},
    {11, 47, -1, -1, nullptr, "Restaurant", "ac"},
    {12, 86, -1, -1, nullptr, "Light", nullptr},
    {13, 3, -1, -1, nullptr, "Bar", nullptr},
    {14, 20, -1, 9, nullptr, "Skull and Crossbones", nullptr},
    {15, 85, -1, -1, nullptr, "Green Square", nullptr},
    {16, 110, -1, -1, nullptr, "Red Square", nullptr},
    {17, 114, -1, -1, "Buoy, White", "White Bouy", nullptr},
    {18, 70, 53, 0, nullptr, "Waypoint", "ai"},
    {19, 54, -1, 7, "ShipWreck", "Ship Wreck", "ao"},
    {20, -1, -1, -1, nullptr, "Transparent", nullptr},
    {21, 34, -1, -1, nullptr, "Man Overboard", nullptr},
    {22, 92, -1, -1, "Navaid, Amber", "Navaid-Amber", nullptr},
    {23, 93, -1, -1, "Navaid, Black", "Navaid-Black", nullptr},
    {24, 94, -1, -1, "Navaid, Blue", "Navaid-Blue", nullptr},
    {25, 95, -1, -1, "Navaid, Green", "Navaid-Green", nullptr},
    {26, 96, -1, -1, "Navaid, Green/Red", "Navaid-Green-Red", nullptr},
    {27, 97, -1, -1, "Navaid, Green/White", "Navaid-Green-White", nullptr},
    {28, 98, -1, -1, "Navaid, Orange", "Navaid-Orange", nullptr},
    {29, 99, -1, -1, "Navaid, Red", "Navaid-Red", nullptr},
    {30, 100, -1, -1, "Navaid, Red/Green", "Navaid-Red-Green", nullptr},
    {31, 101, -1, -1, "Navaid, Red/White", "Navaid-Red-White", nullptr},
    {32, 102, -1, -1, "Navaid, Violet", "Navaid-Violet", nullptr},
    {33, 103, -1, -1, "Navaid, White", "Navaid-White", nullptr},
    {34, 104, -1, -1, "Navaid, Green/White", "Navaid-Green-White", nullptr},
    {35, 105, -1, -1, "Navaid, Red/White", "Navaid-Red-White", nullptr},
    {36, 115, -1, -1, "Dot, White", "White Dot", nullptr},
    {37, 108, -1, -1, nullptr, "Radio Beacon", nullptr},
    {34, -1, -1, -1, "Navaid, White/Green", "Navaid-White-Green", nullptr},
    {35, -1, -1, -1, "Navaid, White/Red", "Navaid-White-Red", nullptr},
    {150, 5, -1, 5, nullptr, "Boat Ramp", nullptr},
    {151, 8, -1, 11, nullptr, "Campground", "j"},
    {152, 48, -1, -1, nullptr, "Restroom", "aj"},
    {153, 57, -1, -1, nullptr, "Shower", nullptr},
    {154, 21, -1, -1, nullptr, "Drinking Water", nullptr},
    {155, 63, -1, -1, nullptr, "Telephone", "y"},
    {156, 36, -1, 14, nullptr, "Medical Facility", "l"},
    {157, 32, -1, -1, nullptr, "Information", nullptr},
    {158, 42, -1, -1, nullptr, "Parking Area", nullptr},
    {159, 41, -1, -1, nullptr, "Park", nullptr},
    {160, 43, -1, -1, nullptr, "Picnic Area", nullptr},
    {161, 51, -1, -1, nullptr, "Scenic Area", "al"},
    {162, 58, -1, -1, nullptr, "Skiing Area", nullptr},
    {163, 61, -1, -1, nullptr, "Swimming Area", nullptr},
    {164, 19, -1, -1, nullptr, "Dam", nullptr},
    {165, 17, -1, -1, nullptr, "Controlled Area", nullptr},
    {166, 112, -1, 9, nullptr, "Danger Area", "z"},
    {167, 111, -1, -1, nullptr, "Restricted Area", nullptr},
    {168, -1, -1, -1, nullptr, "Null Symbol", nullptr},
    {169, 1, -1, -1, nullptr, "Ball Park", nullptr},
    {170, 9, -1, 3, nullptr, "Car", nullptr},
    {171, 31, -1, 13, nullptr, "Hunting Area", "ap"},
    {172, 55, -1, -1, nullptr, "Shopping Center", nullptr},
    {173, 30, -1, -1, "Lodging", "Lodgind", "r"},
    {174, 38, -1, -1, nullptr, "Mine", nullptr},
    {175, 66, -1, -1, nullptr, "Trail Head", nullptr},
    {176, 67, -1, -1, nullptr, "Truck Stop", nullptr},
    {177, 81, -1, 8, nullptr, "Exit", nullptr},
    {178, 83, -1, 10, nullptr, "Flag", nullptr},
    {179, 75, -1, 12, nullptr, "Circle with X", nullptr},
    {8192, -1, -1, -1, nullptr, "__8192", nullptr},
    {8193, -1, -1, -1, nullptr, "__8193", nullptr},
    {8194, -1, -1, -1, nullptr, "__8194", nullptr},
    {8195, 89, -1, -1, nullptr, "Mile Marker", nullptr},
    {8196, 65, -1, 15, "TracBack Point", "TrackBack Point", nullptr},
    {8197, 28, -1, -1, nullptr, "Golf Course", "q"},
    {8198, 15, -1, -1, nullptr, "City (Small)", nullptr},
    {8199, 14, -1, -1, nullptr, "City (Medium)", nullptr},
    {8200, 13, -1, -1, nullptr, "City (Large)", nullptr},
    {8201, -1, -1, -1, nullptr, "__8201", nullptr},
    {8202, -1, -1, -1, nullptr, "__8202", nullptr},
    {8203, 76, -1, -1, nullptr, "City (Capitol)", nullptr},
    {8204, 71, -1, -1, nullptr, "Amusement Park", nullptr},
    {8205, 73, -1, -1, nullptr, "Bowling", nullptr},
    {8206, 74, -1, -1, nullptr, "Car Rental", nullptr},
    {8207, 10, -1, -1, nullptr, "Car Repair", "h"},
    {8208, 22, -1, -1, nullptr, "Fast Food", nullptr},
    {8209, 82, -1, -1, nullptr, "Fitness Center", nullptr},
    {8210, 90, -1, -1, nullptr, "Movie Theater", nullptr},
    {8211, 91, -1, -1, nullptr, "Museum", nullptr},
    {8212, 106, -1, -1, nullptr, "Pharmacy", nullptr},
    {8213, 107, -1, -1, nullptr, "Pizza", nullptr},
    {8214, 34, -1, -1, nullptr, "Post Office", nullptr},
    {8215, 49, -1, -1, nullptr, "RV Park", "af"},
    {8216, 52, -1, -1, nullptr, "School", nullptr},
    {8217, 113, -1, -1, nullptr, "Stadium", nullptr},
    {8218, 78, -1, -1, nullptr, "Department Store", nullptr},
    {8219, 116, -1, -1, nullptr, "Zoo", nullptr},
    {8220, 17, -1, -1, nullptr, "Convenience Store", nullptr},
    {8221, 87, -1, -1, nullptr, "Live Theater", nullptr},
    {8222, -1, -1, -1, nullptr, "__8222", nullptr},
    {8223, -1, -1, -1, nullptr, "__8223", nullptr},
    {8226, 50, -1, -1, nullptr, "Scales", nullptr},
    {8227, 64, -1, -1, nullptr, "Toll Booth", nullptr},
    {8228, -1, -1, -1, nullptr, "__8228", nullptr},
    {8229, -1, -1, -1, nullptr, "__8229", nullptr},
    {8230, -1, -1, -1, nullptr, "__8230", nullptr},
    {8231, -1, -1, -1, nullptr, "__8231", nullptr},
    {8232, -1, -1, -1, nullptr, "__8232", nullptr},
    {8233, 6, -1, -1, nullptr, "Bridge", nullptr},
    {8234, 7, -1, -1, nullptr, "Building", "ab"},
    {8235, 11, -1, -1, "Cemetery", "Cementery", "m"},
    {8236, 12, -1, -1, nullptr, "Church", nullptr},
    {8237, 16, -1, -1, nullptr, "Civil", nullptr},
    {8238, 18, -1, -1, nullptr, "Crossing", nullptr},
    {8239, 26, -1, -1, nullptr, "Ghost Town", nullptr},
    {8240, 33, -1, -1, nullptr, "Levee", nullptr},
    {8241, 37, -1, -1, nullptr, "Military", nullptr},
    {8242, 39, -1, -1, nullptr, "Oil Field", nullptr},
    {8243, 68, -1, -1, nullptr, "Tunnel", nullptr},
    {8244, 4, -1, -1, nullptr, "Beach", nullptr},
    {8245, 24, -1, -1, nullptr, "Forest", nullptr},
    {8246, 60, -1, -1, nullptr, "Summit", nullptr},
    {8247, -1, -1, -1, nullptr, "__8247", nullptr},
    {8248, -1, -1, -1, nullptr, "__8248", nullptr},
    {8249, -1, -1, -1, "Police Station", "Police Office", nullptr},
    {8250, -1, -1, -1, nullptr, "__8250", nullptr},
    {8251, -1, -1, -1, "Ski Resort", "Snow Skiing", nullptr},
    {8252, -1, -1, -1, nullptr, "Ice Skating", nullptr},
    {8253, -1, -1, -1, "Wrecker", "Tow Truck", nullptr},
    {8254, -1, -1, -1, nullptr, "__8254", nullptr},
    {8255, -1, -1, -1, "Geocache", "Closed Box", nullptr},
    {8256, -1, -1, -1, "Geocache Found", "Open Box", nullptr},
    {8284, -1, -1, -1, "Flag, Blue", "Blue Flag", nullptr},
    {8285, -1, -1, -1, "Flag, Green", "Green Flag", nullptr},
    {8286, -1, -1, -1, "Flag, Red", "Red Flag", nullptr},
    {8287, -1, -1, -1, "Pin, Blue", "Blue Booble", nullptr},
    {8288, -1, -1, -1, "Pin, Green", "Green Booble", nullptr},
    {8289, -1, -1, -1, "Pin, Red", "Red Booble", nullptr},
    {8290, -1, -1, -1, "Block, Blue", "Blue Cube", nullptr},
    {8291, -1, -1, -1, "Block, Green", "Green Cube", nullptr},
    {8292, -1, -1, -1, "Block, Red", "Red Cube", nullptr},
    {8293, -1, -1, -1, "Bike Trial", "Bike", nullptr},
    {8300, -1, -1, -1, "Oval, Red", "Red Oval", nullptr},
    {8301, -1, -1, -1, "Oval, Green", "Green Oval", nullptr},
    {8302, -1, -1, -1, "Oval, Blue", "Blue Oval", nullptr},
    {8353, -1, -1, -1, "Triangle, Red", "Red Triangle", nullptr},
    {16, -1, -1, -1, "Square, Red", "Red Square", nullptr},
    {8303, -1, -1, -1, "Rectangle, Red", "Red Rectangle", nullptr},
    {8294, -1, -1, -1, "Circle, Red", "Red Circle", nullptr},
    {8352, -1, -1, -1, "Triangle, Green", "Green Triangle", nullptr},
    {15, -1, -1, -1, "Square, Green", "Green Square", nullptr},
    {8304, -1, -1, -1, "Rectangle, Green", "Green Rectangle", nullptr},
    {8295, -1, -1, -1, "Circle, Green", "Green Circle", nullptr},
    {8351, -1, -1, -1, "Triangle, Blue", "Blue Triangle", nullptr},
    {8299, -1, -1, -1, "Diamond, Blue", "Blue Diamond", nullptr},
    {8308, -1, -1, -1, "Square, Blue", "Blue Square", nullptr},
    {8305, -1, -1, -1, "Rectangle, Blue", "Blue Rectangle", nullptr},
    {8296, -1, -1, -1, "Circle, Blue", "Blue Circle", nullptr},
    {8282, -1, -1, -1, nullptr, "Water Hydrant", nullptr},
    {191, -1, -1, -1, nullptr, "Marina", nullptr},
    {184, -1, -1, -1, nullptr, "Anchor Prohibited", nullptr},
    {190, -1, -1, -1, nullptr, "Dock", nullptr},
    {192, -1, -1, -1, nullptr, "Bait and Tackle", nullptr},
    {186, -1, -1, -1, nullptr, "Coast Guard", nullptr},
    {181, -1, -1, -1, nullptr, "Fishing Hot Spot Facility", nullptr},
    {187, -1, -1, -1, nullptr, "Reef", nullptr},
    {188, -1, -1, -1, nullptr, "Weed Bed", nullptr},
    {189, -1, -1, -1, nullptr, "Dropoff", nullptr},
    {193, -1, -1, -1, nullptr, "Stump", nullptr},
    {185, -1, -1, -1, nullptr, "Beacon", nullptr},
    {8262, -1, -1, -1, "Contact, Afro", "Contact-Afro", nullptr},
    {8272, -1, -1, -1, "Contact, Alien", "Contact-Alien", nullptr},
    {8258, -1, -1, -1, "Contact, Ball Cap", "Contact-Ball Cap", nullptr},
    {8259, -1, -1, -1, "Contact, Big Ears", "Contact-Big Ears", nullptr},
    {8271, -1, -1, -1, "Contact, Biker", "Contact-Biker", nullptr},
    {8273, -1, -1, -1, "Contact, Bug", "Contact-Bug", nullptr},
    {8274, -1, -1, -1, "Contact, Cat", "Contact-Cat", nullptr},
    {8275, -1, -1, -1, "Contact, Dog", "Contact-Dog", nullptr},
    {8263, -1, -1, -1, "Contact, Dreadlocks", "Contact-Dreadlocks", nullptr},
    {8264, -1, -1, -1, "Contact, Female1", "Contact-Female1", nullptr},
    {8265, -1, -1, -1, "Contact, Female2", "Contact-Female2", nullptr},
    {8266, -1, -1, -1, "Contact, Female3", "Contact-Female3", nullptr},
    {8261, -1, -1, -1, "Contact, Goatee", "Contact-Goatee", nullptr},
    {8268, -1, -1, -1, "Contact, Kung-Fu", "Contact-Kung-Fu", nullptr},
    {8276, -1, -1, -1, "Contact, Pig", "Contact-Pig", nullptr},
    {8270, -1, -1, -1, "Contact, Pirate", "Contact-Pirate", nullptr},
    {8267, -1, -1, -1, "Contact, Ranger", "Contact-Ranger", nullptr},
    {8257, -1, -1, -1, "Contact, Smiley", "Contact-Smiley", nullptr},
    {8260, -1, -1, -1, "Contact, Spike", "Contact-Spike", nullptr},
    {8269, -1, -1, -1, "Contact, Sumo", "Contact-Sumo", nullptr},
    {8309, -1, -1, -1, "Letter A, Red", "Letter A-Red", nullptr},
    {8310, -1, -1, -1, "Letter B, Red", "Letter B-Red", nullptr},
    {8311, -1, -1, -1, "Letter C, Red", "Letter C-Red", nullptr},
    {8312, -1, -1, -1, "Letter D, Red", "Letter D-Red", nullptr},
    {8317, -1, -1, -1, "Letter A, Blue", "Letter A-Blue", nullptr},
    {8318, -1, -1, -1, "Letter B, Blue", "Letter B-Blue", nullptr},
    {8319, -1, -1, -1, "Letter C, Blue", "Letter C-Blue", nullptr},
    {8320, -1, -1, -1, "Letter D, Blue", "Letter D-Blue", nullptr},
    {8313, -1, -1, -1, "Letter A, Green", "Letter A-Green", nullptr},
    {8315, -1, -1, -1, "Letter B, Green", "Letter B-Green", nullptr},
    {8314, -1, -1, -1, "Letter C, Green", "Letter C-Green", nullptr},
    {8316, -1, -1, -1, "Letter D, Green", "Letter D-Green", nullptr},
    {8321, -1, -1, -1, "Number 0, Red", "Number 0-Red", nullptr},
    {8331, -1, -1, -1, "Number 0, Green", "Number 0-Green", nullptr},
    {8341, -1, -1, -1, "Number 0, Blue", "Number 0-Blue", nullptr},
    {8322, -1, -1, -1, "Number 1, Red", "Number 1-Red", nullptr},
    {8332, -1, -1, -1, "Number 1, Green", "Number 1-Green", nullptr},
    {8342, -1, -1, -1, "Number 1, Blue", "Number 1-Blue", nullptr},
    {8323, -1, -1, -1, "Number 2, Red", "Number 2-Red", nullptr},
    {8333, -1, -1, -1, "Number 2, Green", "Number 2-Green", nullptr},
    {8343, -1, -1, -1, "Number 2, Blue", "Number 2-Blue", nullptr},
    {8324, -1, -1, -1, "Number 3, Red", "Number 3-Red", nullptr},
    {8334, -1, -1, -1, "Number 3, Green", "Number 3-Green", nullptr},
    {8344, -1, -1, -1, "Number 3, Blue", "Number 3-Blue", nullptr},
    {8325, -1, -1, -1, "Number 4, Red", "Number 4-Red", nullptr},
    {8335, -1, -1, -1, "Number 4, Green", "Number 4-Green", nullptr},
    {8345, -1, -1, -1, "Number 4, Blue", "Number 4-Blue", nullptr},
    {8326, -1, -1, -1, "Number 5, Red", "Number 5-Red", nullptr},
    {8336, -1, -1, -1, "Number 5, Green", "Number 5-Green", nullptr},
    {8346, -1, -1, -1, "Number 5, Blue", "Number 5-Blue", nullptr},
    {8327, -1, -1, -1, "Number 6, Red", "Number 6-Red", nullptr},
    {8337, -1, -1, -1, "Number 6, Green", "Number 6-Green", nullptr},
    {8347, -1, -1, -1, "Number 6, Blue", "Number 6-Blue", nullptr},
    {8328, -1, -1, -1, "Number 7, Red", "Number 7-Red", nullptr},
    {8338, -1, -1, -1, "Number 7, Green", "Number 7-Green", nullptr},
    {8348, -1, -1, -1, "Number 7, Blue", "Number 7-Blue", nullptr},
    {8329, -1, -1, -1, "Number 8, Red", "Number 8-Red", nullptr},
    {8339, -1, -1, -1, "Number 8, Green", "Number 8-Green", nullptr},
    {8349, -1, -1, -1, "Number 8, Blue", "Number 8-Blue", nullptr},
    {8330, -1, -1, -1, "Number 9, Red", "Number 9-Red", nullptr},
    {8340, -1, -1, -1, "Number 9, Green", "Number 9-Green", nullptr},
    {8350, -1, -1, -1, "Number 9, Blue", "Number 9-Blue", nullptr},
    {16384, 0, -1, -1, nullptr, "Airport", "e"},
    {16385, -1, -1, -1, nullptr, "__16385", nullptr},
    {16386, -1, -1, -1, nullptr, "__16386", nullptr},
    {16387, -1, -1, -1, nullptr, "__16387", nullptr},
    {16388, 29, -1, -1, nullptr, "Heliport", nullptr},
    {16389, 45, -1, -1, nullptr, "Private Field", nullptr},
    {16390, 59, -1, -1, nullptr, "Soft Field", nullptr},
    {16391, 62, -1, -1, nullptr, "Tall Tower", nullptr},
    {16392, 56, -1, -1, nullptr, "Short Tower", nullptr},
    {16393, 27, -1, -1, nullptr, "Glider Area", nullptr},
    {16394, 69, -1, -1, nullptr, "Ultralight Area", nullptr},
    {16395, 40, -1, -1, nullptr, "Parachute Area", nullptr},
    {16396, -1, -1, -1, nullptr, "__16396", nullptr},
    {16397, -1, -1, -1, nullptr, "__16397", nullptr},
    {16398, -1, -1, -1, nullptr, "__16398", nullptr},
    {16399, -1, -1, -1, nullptr, "__16399", nullptr},
    {16400, -1, -1, -1, nullptr, "__16400", nullptr},
    {16401, -1, -1, -1, nullptr, "__16401", nullptr},
    {16402, 53, -1, -1, nullptr, "Seaplane Base", nullptr},
    {-1, -1, 50, -1, nullptr, "2", nullptr},
    {-1, -1, 51, -1, nullptr, "G", nullptr},
    {-1, -1, 52, -1, nullptr, "4", nullptr},
    {-1, -1, 54, -1, nullptr, "6", nullptr},
    {-1, -1, 55, -1, nullptr, "X", nullptr},
    {-1, -1, 56, -1, nullptr, "8", nullptr},
    {-1, -1, 57, -1, nullptr, "9", nullptr},
    {-1, -1, 48, -1, nullptr, "0", nullptr},
    {-1, -1, 49, -1, nullptr, "1", nullptr},
    {-1, -1, 65, -1, nullptr, "A", nullptr},
    {-1, -1, 66, -1, nullptr, "M", nullptr},
    {-1, -1, 67, -1, nullptr, "C", nullptr},
    {-1, -1, 68, -1, nullptr, "P", nullptr},
    {-1, -1, 69, -1, nullptr, "R", nullptr},
    {-1, -1, 70, -1, nullptr, "U", nullptr},
    {-1, -1, 71, -1, nullptr, "V", nullptr},
    {-1, -1, 72, -1, nullptr, "H", nullptr},
    {-1, -1, 73, -1, nullptr, "I", nullptr},
    {-1, -1, 74, -1, nullptr, "J", nullptr},
    {-1, -1, -1, -1, nullptr, "a", "a"},
    {-1, -1, -1, -1, nullptr, "b", "b"},
    {-1, -1, -1, -1, nullptr, "d", "d"},
    {-1, -1, -1, -1, nullptr, "d", "d"},
    {-1, -1, -1, -1, nullptr, "ramp", "k"},
    {-1, -1, -1, -1, nullptr, "i", "i"},
    {-1, -1, -1, -1, nullptr, "n", "n"},
    {-1, -1, -1, -1, nullptr, "p", "p"},
    {-1, -1, -1, -1, nullptr, "t", "t"},
    {-1, -1, -1, -1, nullptr, "u", "u"},
    {-1, -1, -1, -1, nullptr, "v", "v"},
    {-1, -1, -1, -1, nullptr, "x", "x"},
    {-1, -1, -1, -1, nullptr, "tree", "aa"},
    {-1, -1, -1, -1, nullptr, "factory", "ad"},
    {-1, -1, -1, -1, nullptr, "diving", "ae"},
    {-1, -1, -1, -1, nullptr, "ag", "ag"},
    {-1, -1, -1, -1, nullptr, "binoculars", "ah"},
    {-1, -1, -1, -1, nullptr, "ak", "ak"},
    {-1, -1, -1, -1, nullptr, "an", "an"},
    {-1, -1, -1, -1, nullptr, "am", "am"},
};

// Counts rows, not different icons: repeated numbers and the rows with Numero -1 are included. It
// follows the table by itself when rows are added.
constexpr int kNum = int(sizeof kIconos / sizeof kIconos[0]);

// strcasecmp must not get a null pointer, so a null on either side is settled first as no match.
// That is why the lookups by name accept a null name: no row matches and they end at their
// fallback.
bool Igual_Sin_Mayusculas(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

}  // namespace

int TGarminIcons::Num_Iconos() { return kNum; }
// There is no range check, so i must lie between 0 and Num_Iconos() - 1. The reference points into
// the constant table and stays valid for the whole run.
const TGarminIcon& TGarminIcons::Icono(int i) { return kIconos[i]; }

// The result is not always a symbol number: a name found only in a row made for another format,
// such as "tree" or "G", gives that row's -1 and not the fallback.
int TGarminIcons::Numero_de_Nombre(const char* nombre) {
  // Case is ignored, but only Nombre is compared. "Diamond, Green" is therefore not found here and
  // has to go through Nombre_de_Nombre_Alternativo first, which turns it into "Green Diamond" and
  // so into 2.
  for (const TGarminIcon& r : kIconos)
    if (Igual_Sin_Mayusculas(r.Nombre, nombre)) return r.Numero;
  // 18 is the Numero of the Waypoint row, so a null or unknown name becomes an ordinary waypoint.
  return 18;
}

// Going to a name and back can change the number, because icons may share a name: 191 gives
// "Marina", which Numero_de_Nombre turns into 0, the number of the upper row.
DString TGarminIcons::Nombre_de_Numero(int numero) {
  // Where two rows share a number the upper one answers: 181 gives "Residence 2" and not "Fishing
  // Hot Spot Facility" further down. Moving rows changes such answers.
  for (const TGarminIcon& r : kIconos)
    if (r.Numero == numero) return DString(r.Nombre);
  // A number without a row keeps its value inside the name, so 200 gives "_garminID200".
  // Numero_de_Nombre does not take this form apart and answers 18 for it.
  return DString(("_garminID" + std::to_string(numero)).c_str());
}

// The codes in this column run from 0 to 15, and the result stays in that range, since the -1 of
// the table is not passed on to the caller.
int TGarminIcons::Codigo_D103_de_Nombre(const char* nombre) {
  // The first row with the name decides, even if it has no code. "Car" gives 3, while "Bell" has
  // -1 in the table and becomes 0, the code of the Waypoint row.
  for (const TGarminIcon& r : kIconos)
    if (Igual_Sin_Mayusculas(r.Nombre, nombre)) return r.Codigo_D103 < 0 ? 0 : r.Codigo_D103;
  // An unknown name also gives 0, so the result alone does not tell it from a known icon without a
  // code or from Waypoint itself.
  return 0;
}

// Several icons can share a code, so the way back may lead to another icon: "Danger Area" and
// "Skull and Crossbones" both have 9, and 9 gives "Skull and Crossbones", the upper row.
DString TGarminIcons::Nombre_de_Codigo_D103(int codigo) {
  // The code asked for should be 0 or more. -1 marks a missing code in the table, so asking for it
  // would match the first row without one, "Bell".
  for (const TGarminIcon& r : kIconos)
    if (r.Codigo_D103 == codigo) return DString(r.Nombre);
  // A code above 15 has no row and gives an empty string; choosing a default icon is left to the
  // caller.
  return DString();
}

DString TGarminIcons::Nombre_de_Codigo_Ozi(int codigo) {
  // The codes in this column run from 0 to 116, some of them in two rows. Code 34 belongs to "Man
  // Overboard" and "Post Office" and gives the first; 17 gives "Controlled Area" and not
  // "Convenience Store". As with the D103 codes, -1 must not be asked for.
  for (const TGarminIcon& r : kIconos)
    if (r.Codigo_Ozi == codigo) return DString(r.Nombre);
  // An empty string tells the caller that the code has no row, as for 117.
  return DString();
}

// Brings either spelling of an icon to Nombre, the form that the other lookups search by. "Ski
// Resort" gives "Snow Skiing" and "Geocache" gives "Closed Box". A name that comes from outside
// should pass through here before its code is looked up.
DString TGarminIcons::Nombre_de_Nombre_Alternativo(const char* texto) {
  // Where a row has no alternative, both tests compare the same string. The second is needed for
  // rows that have one, so that a name already in its final form is found too: "snow skiing" comes
  // back as "Snow Skiing", in the table's own capitals.
  for (const TGarminIcon& r : kIconos)
    if (Igual_Sin_Mayusculas(r.Nombre_Alternativo ? r.Nombre_Alternativo : r.Nombre, texto) ||
        Igual_Sin_Mayusculas(r.Nombre, texto))
      return DString(r.Nombre);
  // Unknown text is handed back unchanged, so an icon name foreign to the table is not lost. A
  // null pointer becomes an empty string.
  return DString(texto ? texto : "");
}

// Because case is ignored, a name from the Magellan rows can meet an MLR row higher up: "a" finds
// "A" and gives 65.
int TGarminIcons::Codigo_MLR_de_Nombre(const char* nombre) {
  // The row's value is returned as it stands. "Bank" is known but has no MLR code, so it gives -1,
  // and a caller has to expect that besides real codes.
  for (const TGarminIcon& r : kIconos)
    if (Igual_Sin_Mayusculas(r.Nombre, nombre)) return r.Codigo_MLR;
  // The character '5' is 53, the code of the Waypoint row. Only a null or unknown name gets here.
  return '5';
}

// The codes are character codes, but the name need not be that character: 48 gives "0", while 66
// gives "M" and 53 gives "Waypoint".
DString TGarminIcons::Nombre_de_Codigo_MLR(int codigo) {
  // -1 would match the first row of the table, "Marina", and not reach the fallback below, so the
  // -1 that Codigo_MLR_de_Nombre can return should not be passed in here.
  for (const TGarminIcon& r : kIconos)
    if (r.Codigo_MLR == codigo) return DString(r.Nombre);
  // A code without a row becomes a name of one character, so 75 gives "K". The zero in the second
  // place ends the string, and code 0 gives an empty one.
  const char c[2] = {char(codigo), 0};
  return DString(c);
}

DString TGarminIcons::Codigo_Magellan_de_Nombre(const char* nombre) {
  // Rows without a Magellan code are passed over and do not end the search, unlike in the other
  // lookups by name. This matters for names that differ only in case: "a" would first meet the MLR
  // row "A", which has no such code, but goes on to the row "a" further down.
  for (const TGarminIcon& r : kIconos)
    if (r.Codigo_Magellan && Igual_Sin_Mayusculas(r.Nombre, nombre)) return DString(r.Codigo_Magellan);
  // "ai" is the code of the Waypoint row. It answers for an unknown or null name and also for a
  // known icon without a code, such as "Bell", so the result always holds a code from the table.
  return DString("ai");
}

// Codes have one or two letters and must match as a whole: "a" leads to the row named "a", while
// "ac" leads to "Restaurant".
DString TGarminIcons::Nombre_de_Codigo_Magellan(const char* codigo) {
  // Case counts here, unlike in the searches by name, so "AC" finds nothing. Both pointers are
  // tested first because strcmp must not get a null one, and rows without a code hold nullptr.
  for (const TGarminIcon& r : kIconos)
    if (r.Codigo_Magellan && codigo && std::strcmp(r.Codigo_Magellan, codigo) == 0) return DString(r.Nombre);
  // A null or unknown code gives an empty string and not "Waypoint", although the opposite
  // direction falls back on that row's code.
  return DString();
}
