// The layers of src/ depend one way: engine, then state, then plugin, then
// the editor, then the programs on top. A file includes its own layer and
// those below; the one exception is the processor creating its editor,
// which JUCE asks of it.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <map>

namespace
{
const juce::File sourceRoot (NIMB_SOURCE_DIR);

int layerOf (const juce::String& path)
{
    static const std::map<juce::String, int> layers { { "engine", 0 }, { "state", 1 }, { "plugin", 2 },
                                                      { "editor", 3 }, { "app", 4 }, { "standalone", 4 } };
    const auto found = layers.find (path.upToFirstOccurrenceOf ("/", false, false));
    return found != layers.end() ? found->second : -1;
}

/** Every file of ours under src/ with the files of ours it includes, as
    paths relative to src/. A quoted include is looked up beside the file,
    then from src/; anything found in neither is not ours. */
std::map<juce::String, juce::StringArray> includeGraph()
{
    std::map<juce::String, juce::StringArray> graph;
    for (const auto& file : sourceRoot.findChildFiles (juce::File::findFiles, true, "*.h;*.cpp"))
    {
        auto& targets = graph[file.getRelativePathFrom (sourceRoot)];
        juce::StringArray lines;
        file.readLines (lines);
        for (const auto& line : lines)
        {
            if (! line.trimStart().startsWith ("#include \""))
                continue;
            const auto name = line.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
            for (const auto& candidate : { file.getSiblingFile (name), sourceRoot.getChildFile (name) })
                if (candidate.existsAsFile() && candidate.isAChildOf (sourceRoot))
                {
                    targets.add (candidate.getRelativePathFrom (sourceRoot));
                    break;
                }
        }
    }
    return graph;
}

/** Depth-first search; returns the files of a circle, or nothing. */
juce::StringArray findCircle (const std::map<juce::String, juce::StringArray>& graph, const juce::String& file,
                              std::map<juce::String, int>& state, juce::StringArray& path)
{
    state[file] = 1; // on the current path
    path.add (file);
    for (const auto& target : graph.at (file))
    {
        if (graph.count (target) == 0)
            continue;
        if (state[target] == 1)
            return juce::StringArray (path.begin() + path.indexOf (target), path.size() - path.indexOf (target));
        if (state[target] == 0)
            if (auto circle = findCircle (graph, target, state, path); ! circle.isEmpty())
                return circle;
    }
    path.remove (path.size() - 1);
    state[file] = 2; // done
    return {};
}
} // namespace

TEST (NimbLayers, NoFileIncludesALayerAboveItsOwn)
{
    const auto graph = includeGraph();
    ASSERT_GT (graph.size(), 100u); // the sources were found
    for (const auto& [file, targets] : graph)
    {
        ASSERT_GE (layerOf (file), 0) << file << " is in no layer";
        for (const auto& target : targets)
        {
            const bool editorOfTheProcessor = file == "plugin/NimbProcessor.cpp" && target == "editor/NimbEditor.h";
            EXPECT_TRUE (layerOf (target) <= layerOf (file) || editorOfTheProcessor) << file << " includes " << target;
        }
    }
}

TEST (NimbLayers, NoIncludeCircle)
{
    const auto graph = includeGraph();
    std::map<juce::String, int> state;
    for (const auto& entry : graph)
    {
        if (state[entry.first] != 0)
            continue;
        juce::StringArray path;
        const auto circle = findCircle (graph, entry.first, state, path);
        ASSERT_TRUE (circle.isEmpty()) << circle.joinIntoString (" -> ");
    }
}
