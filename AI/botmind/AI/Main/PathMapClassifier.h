#pragma once
// What the Mobile records ask of the path-finding manager: the map it
// serves now, and the class of a path record's two identifiers on the map
// it does not serve (3 and 4 name the second other-map record, any other
// answer the first). The manager registers itself here while it exists;
// without one no map counts as served and every record is of the first
// other-map class.

namespace ai {

class IPathMapClassifier {
public:
    virtual ~IPathMapClassifier() = default;
    // The identifier of the map served now.
    virtual int getCurrentMapId() = 0;
    virtual int classifyOnOtherMap(int idA, int idB) = 0;
};

IPathMapClassifier* pathMapClassifier();
void setPathMapClassifier(IPathMapClassifier* classifier);

} // namespace ai
