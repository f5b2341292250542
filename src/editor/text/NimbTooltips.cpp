/*
 * Turns every editor tooltip into an English line followed by a Traditional Chinese line. A fixed
 * table of 95 UTF-8 pairs covers the texts that never change. nimbTip scans that table for an
 * exact match, then tests the fixed phrases of texts built at run time: factory and user preset
 * names, the two Freeze states, route buttons and the level meters. Each hit goes through
 * withChinese, so every translated result has the same shape: the caller's English, one line
 * break, then the Chinese. A text that matches neither the table nor any phrase comes back as it
 * was, so callers can pass every tooltip through without checking it first.
 */
#include "NimbTooltips.h"

// Source encoding is UTF-8; every Chinese literal is read with fromUTF8 so the
// bytes are never taken for another code page.

const std::array<NimbTipRow, 95> nimbTipTable { {
    // Main knobs and the Output trim.
    { "Original sound to an abstract cloud. Stutter works independently.",
      "把聲音拆成小段、疊出氛圍。開啟 Transform 後，效果音會稍晚浮現；第一下原音由 Mix 保留。Rhythm 可獨立使用。" },
    { "Space amount. Expand for pre-delay, tail and width.",
      "殘響的份量。點開 SPACE 可調整預延遲、尾韻與立體寬度。" },
    { "Overall movement depth. Expand for Volume Depth, two assignable Flows and input Follow.",
      "整體變化的幅度。點開 MOTION 可調 Volume Depth、兩組可指定目標的 Flow，以及跟著演奏強弱變化的 Follow。" },
    { "Dark to bright. Expand for cuts and saturation.",
      "從暗到亮調整音色。點開 TONE 可調低頻、高頻截止與飽和度。" },
    { "Soft pitch-shifted glow on the reverb return only.",
      "只加在殘響上的柔和高音光澤，原音不會被移調。" },
    { "Slow pitch wander on the transformed branch; zero bypasses.",
      "讓效果音的音高緩慢飄移；調到 0 就完全不作用。" },
    { "Dry and transformed blend.",
      "原音和效果音的比例。往左保留更多原音，往右聽更多氛圍；最後的效果仍會一起作用。" },
    { "Final output trim.",
      "最後的輸出音量微調。" },

    // Header, left column and footer.
    { "Previous preset in menu order",
      "切換到完整清單中的上一個 preset，到最前面會回到最後一個。" },
    { "Factory and user presets. * indicates unsaved changes.",
      "原廠和自己儲存的 preset。名稱旁的 * 表示設定改過、還沒儲存。" },
    { "Next preset in menu order",
      "切換到完整清單中的下一個 preset，到最後面會回到第一個。" },
    { "Save a user preset.",
      "把目前的設定存成自己的 preset 檔案。" },
    { "Load a user preset.",
      "從檔案載入自己儲存的 preset。" },
    { "About NIMB / version and product information",
      "關於 NIMB：版本與產品資訊。" },
    { "Help / sound controls, presets and Freeze",
      "說明：聲音控制、preset 和 Freeze 的用法。" },
    { "Undo the last control gesture or preset change. Frozen source audio is restored when it was captured in that state.",
      "復原上一次的旋鈕操作或 preset 變更；如果當時有用 Freeze 留住聲音，也會一起還原。" },
    { "Redo the last undone change.",
      "重做剛才復原的變更。" },
    { "Compare state A.",
      "切換到比較狀態 A。" },
    { "Compare state B.",
      "切換到比較狀態 B。" },
    { "Copy this comparison to the other slot. Replaces its settings.",
      "把目前這組比較設定複製到另一格，會取代那一格原本的設定。" },
    { "Keep the current Mix when loading presets or switching A/B.",
      "載入 preset 或切換 A/B 時，保持目前的 Mix 不變。" },
    { "Refined: independent Transform and Mix, new Space and Silk shimmer. Original recalls the earlier sound.",
      "Refined：Transform 和 Mix 各自獨立，使用新的 Space 殘響與 Silk 光澤。Original 重現較早的聲音。" },
    { "Close details.",
      "收起細部設定，回到乾淨的主畫面。" },
    { "Export a 20-second WAV: 8 seconds held + up to 12 seconds for the natural tail. The sound may fade before the file ends. 48 kHz / 24-bit WAV. Wet signal, Final Effects and Output included. Peak reduced only if needed.",
      "匯出 20 秒的 WAV：先保持 8 秒，再用最多 12 秒錄下自然尾韻；聲音可能在檔案結束前就淡出。格式為 48 kHz／24-bit，包含效果音、最後的效果和 Output，只有必要時才會降低峰值。" },
    { "Compare with the untouched input at unity gain. Bypasses every effect and Output trim, with a smooth transition.",
      "用相同音量和未經處理的原音比較。會略過所有效果和 Output，並平順切換。" },
    { "Listen to the processed branch at 100% wet. Final effects stay in the signal path; Mix is not changed.",
      "只聽 100% 的效果音。最後的效果仍在訊號路徑中，Mix 的設定不會被改變。" },
    { "Learn 3 seconds of active playing, then hold RMS gain compensation for this A/B slot. Silence and tails are excluded. Compensation is limited to +/-12 dB and the measured peak headroom. This is not LUFS matching.",
      "學習 3 秒的實際演奏後，為這個 A/B 格保持 RMS 音量補償。靜音和尾韻不列入計算；補償最多 ±12 dB，也不會超過量到的峰值餘裕。這不是 LUFS 響度匹配。" },
    { "Relearn level compensation after changing the sound. Play for 3 seconds.",
      "改過聲音後重新學習音量補償，請演奏 3 秒。" },
    { "Interface size. Saved as your default and with this project.",
      "調整整個介面的大小，會記住你的選擇，也會存進 DAW 專案。" },

    // Default tooltips of choice boxes and switches.
    { "Destination: choose what moves.",
      "選擇要自動改變哪個設定；Off 就是關閉。" },
    { "Note division for tempo sync.",
      "跟隨速度時使用的音符長度。" },
    { "Choose the shimmer interval.",
      "選擇光澤往上移的音程：五度、八度或八度加五度。" },
    { "Choose low-pass or high-pass.",
      "選擇低通（保留低頻）或高通（保留高頻）。" },
    { "Waveform: choose the movement shape.",
      "選擇變化的波形，也就是起伏的樣子。" },
    { "Follow the DAW tempo.",
      "跟隨 DAW 的速度（BPM）。" },
    { "Alternate echoes left and right.",
      "讓回音在左右聲道之間輪流出現。" },
    { "Enable this effect.",
      "開啟或關閉這個效果；打開設定視窗本身不代表效果已啟用。" },

    // Transform details.
    { "Fragment duration relative to Transform. Shorter fragments soften recognizable repeats.",
      "每個小段的長度（以 Transform 為基準）。調短可以讓聽得出來的重複變得柔和。" },
    { "Random look-back range. Lower values reduce the extra echo-like time scatter.",
      "往回取聲音的隨機範圍。調低可以減少像回音一樣的時間散布。" },
    { "Fragment overlap. Higher values produce a denser continuous cloud.",
      "小段之間的重疊程度。調高會形成更密、更連續的聲音雲。" },
    { "Soft, broad grain envelopes to focused, pointed fragments.",
      "每個小段的輪廓，從柔和寬鬆到集中、尖銳。" },
    { "Explore older audio in the four-second capture. Also works while frozen.",
      "探索四秒錄音裡較早的聲音；Freeze 時也能使用。" },
    { "Protect new foreground attacks without ducking reverb tails. Slow sustained changes are ignored. Refined mode only.",
      "保護新進來的清楚起音，同時不壓低殘響尾韻；緩慢持續的變化不會觸發。只在 Refined 模式作用。" },

    // Short section forms (their labels are the tooltips).
    { "Pre-delay",
      "讓殘響比音符晚一點出現。調大能把第一下和殘響分開。" },
    { "Tail bias",
      "微調 Original 殘響的尾韻長短：往左較短，往右較長。" },
    { "Stereo width",
      "殘響的立體寬度：0 是單聲道，100% 是原本寬度，最高可到 150%。" },
    { "Free speed",
      "不跟隨速度時，音量起伏的快慢（Hz）。" },
    { "Start phase",
      "音量起伏從波形的哪個位置開始（度）。" },
    { "Stereo phase",
      "右聲道和左聲道起伏錯開的程度，讓音量在左右之間流動。" },
    { "Low cut",
      "去除效果音中低於這個頻率的低頻。" },
    { "High-cut ceiling",
      "高頻截止的上限；Tone 決定明暗，這裡限制最亮能到哪裡。" },
    { "Saturation",
      "為效果音加入溫暖的飽和（dB）；0 就是乾淨不失真。" },

    // Refined Space.
    { "Room settings.",
      "空間設定：預延遲、殘響長度、大小、寬度、阻尼和擴散。" },
    { "Swell and ducking settings.",
      "Swell 和 Ducking 設定：讓殘響慢慢浮現，演奏時讓出空間。" },
    { "Nominal low-frequency decay to -60 dB. Damping shortens the upper tail.",
      "低頻殘響衰減到 -60 dB 的大約時間；Damping 會讓高頻尾韻變短。" },
    { "Acoustic size, independent of decay time.",
      "空間的大小感，和殘響長度分開調整。" },
    { "High-frequency damping inside the reverb.",
      "殘響內部的高頻阻尼，數值越低聽起來越暗。" },
    { "Spread reflections from open to dense.",
      "反射聲的擴散程度，從稀疏開闊到綿密。" },
    { "Spread the reverb onset over time without resetting existing tails.",
      "讓殘響的起頭隨時間慢慢展開，不會重置已經在響的尾韻。" },
    { "Reduce the reverb while the input is playing; let the tail return between notes.",
      "演奏時先把殘響壓低，音符之間再讓尾韻回來。" },
    { "Time for the ducked tail to return.",
      "被壓低的尾韻回復所需的時間。" },

    // Refined Motion.
    { "Volume movement settings.",
      "音量起伏的設定。" },
    { "Flow modulation settings.",
      "Flow 自動變化的設定。" },
    { "Follow dynamics settings.",
      "Follow 跟著演奏強弱變化的設定。" },
    { "Amount of traditional volume breathing within Motion. Flow and Follow remain independent.",
      "Motion 裡傳統音量起伏的份量；Flow 和 Follow 不受這個設定影響。" },
    { "Slow modulation speed, active when Sync is off.",
      "緩慢變化的速度，關閉 Sync 時才會使用。" },
    { "Depth ranges from -100% to +100%. Effective depth = Depth x the main Motion amount. Negative depth reverses movement.",
      "Depth 可從 -100% 調到 +100%。實際幅度 = Depth × 主旋鈕 Motion；負值會讓變化方向相反。" },
    { "Depth x main Motion x input-follow level sets the actual movement. 100% still follows Motion. Sensitivity adapts quiet input; negative depth reverses direction.",
      "實際變化量 = Depth × 主旋鈕 Motion × 輸入強弱。100% 仍受 Motion 影響；Sensitivity 可配合較小聲的輸入；負值會讓方向相反。" },
    { "Response to a new attack.",
      "對新起音的反應速度。" },
    { "How slowly the movement settles after a note.",
      "音符結束後，變化回落得多慢。" },
    { "Adjust the follower to the input level.",
      "依輸入音量調整 Follow 的靈敏度。" },

    // Shimmer.
    { "Regeneration of the pitched cloud; bounded at 70%.",
      "光澤不斷往上疊的再生量，上限是 70%。" },
    { "High frequency damping in the shimmer loop.",
      "光澤迴圈裡的高頻阻尼。" },
    { "Soften upper harmonics and spread the pitched return into a diffuse glow.",
      "柔化高頻泛音，讓移調後的殘響散成一片柔和的光暈。" },
    { "Remove low-frequency buildup before pitch shifting.",
      "移調前先去除低頻，避免低頻堆積。" },

    // Drift.
    { "Speed of the slow pitch wander.",
      "音高緩慢飄移的速度。" },
    { "Blend a regular wave into organic multi-wave wander.",
      "從規律的波形，漸漸變成自然、不規則的多重飄移。" },
    { "Difference between left and right pitch movement.",
      "左右聲道音高變化的差異。" },

    // Final effects.
    { "Filter cutoff frequency for the full mixed signal.",
      "Filter 的截止頻率，作用在混合後的完整訊號。" },
    { "Filter resonance (Q).",
      "Filter 的共振（Q）。" },
    { "Filter movement depth in octaves.",
      "Filter 截止頻率擺動的幅度，以八度為單位。" },
    { "Free filter movement speed.",
      "不跟隨速度時，Filter 擺動的快慢。" },
    { "Free echo time. Time changes glide smoothly.",
      "不跟隨速度時的回音時間；改變時間會平滑滑動。" },
    { "Soft echo regeneration.",
      "柔和回音的重複量。" },
    { "Echo high-frequency damping.",
      "回音的高頻阻尼，讓每次重複越來越暗。" },
    { "Dry / echo mix.",
      "原訊號和回音的比例。" },
    { "Free stereo movement speed.",
      "不跟隨速度時，左右移動的快慢。" },
    { "Stereo movement width; zero stays centred.",
      "左右移動的寬度；0 就維持在中間。" },

    // Rhythm.
    { "Choose Tremolo, Repeat or Gate.",
      "選擇 Tremolo、Repeat 或 Gate。" },
    { "Repeat at original playback speed with a minimum 200 ms capture. Reduces pitched short-loop resonance. Very fast gating can still colour the sound.",
      "以原本的播放速度重複，至少擷取 200 ms，可減少極短循環的音高共鳴；非常快的切分仍可能讓聲音變色。" },
    { "Free frequency: 0.1 to 200 Hz. Active when Sync is off.",
      "自由頻率 0.1 到 200 Hz，關閉 Sync 時使用。" },
    { "Blend the stutter with the incoming sound.",
      "節奏效果和進來聲音的混合比例。" },
    { "Fraction of each cycle allowed through.",
      "每個循環中讓聲音通過的比例。" },
    { "Smooth each slice edge to reduce clicks.",
      "讓每個片段的邊緣平滑，減少爆音。" },
    { "Repeat cycles before capturing a fresh slice. Repeat mode only.",
      "重複幾次後再擷取新的片段；只在 Repeat 模式作用。" },
} };

namespace
{
// Joins a tooltip and its translation. The English is used exactly as passed, so run-time texts
// keep their changing parts, such as a preset name or a captured duration, and only the Chinese
// line is fixed. The Chinese pointer is read as UTF-8 on each call and never stored as a
// juce::String, which lets the table stay a set of plain literals. For the Mix knob's row the
// result is "Dry and transformed blend.", then a line break, then that row's Chinese sentence.
juce::String withChinese (const juce::String& english, const char* chinese)
{
    // The English always comes first and exactly one newline separates the two parts. Whenever the
    // English itself holds no line break, the English part is everything before the first newline.
    return english + "\n" + juce::String::fromUTF8 (chinese);
}
} // namespace

// Returns on the first match, in a fixed order. Each row is compared in turn, and each key is
// converted from UTF-8 for the comparison, so a miss costs 95 conversions before the fallbacks
// run. The comparison is exact and case-sensitive, so a key must match the editor's text to the
// character, including its final full stop. "Final output trim" without the dot skips the table
// and, because it matches no phrase either, comes back unchanged.
juce::String nimbTip (const juce::String& s)
{
    // Exact, case-sensitive keys first: a run-time text never equals a key by accident.
    for (const auto& row : nimbTipTable)
        if (s == juce::String::fromUTF8 (row.english))
            return withChinese (s, row.chinese);

    // Factory preset: "<group> / <name>. Starting point; adjust to your recording."
    if (s.contains ("Starting point; adjust"))
        return withChinese (s, "打開 preset 清單。這是起始設定，可以再依你的聲音調整。");

    // User-preset texts are recognised by their prefix alone. Factory texts are caught just above
    // by a phrase inside them, because they begin with a group name that varies. The factory test
    // runs first, so a text that holds both this prefix and the factory phrase gets the factory
    // line.
    if (s.startsWith ("User preset."))
        return withChinese (s, "目前使用自己載入的 preset；* 表示你已改過設定。");

    // Freeze: "Captured 2.50 seconds. ..." once audio is held, the waiting text before.
    if (s.startsWith ("Captured "))
        return withChinese (s, "已留住這段聲音，可以繼續調效果；會跟著 DAW 專案和自己儲存的 preset 保存。");

    // The two Freeze texts are told apart by their first word. "Captured 2.50 seconds. ..." means
    // audio is held, while "Freeze captures ..." is shown before anything is held, and each gets
    // its own Chinese line. After these, any route-button text starting with "View " gets one
    // shared line, whatever target it names.
    if (s.startsWith ("Freeze captures"))
        return withChinese (s, "留住最近最多四秒的聲音，繼續調成氛圍；還沒有聲音時，會先等待。");

    // Route buttons: "View <target> and its modulation range."
    if (s.startsWith ("View "))
        return withChinese (s, "打開目前選定的設定，查看它自動變化的範圍。");

    // The two stereo meters share one English sentence after their name.
    if (s.contains ("independent L and R sample peaks"))
        return withChinese (s, s.startsWith ("IN")
                                   ? "看進來的音量，L／R 分別是左／右聲道。紅色表示聲音過大；最高位置會暫時留住。這不是整首歌的平均響度。"
                                   : "看出去的音量，L／R 分別是左／右聲道。紅色表示聲音過大；最高位置會暫時留住。這不是整首歌的平均響度。");

    // No table row or phrase matched, so the text comes back without a line break or a Chinese
    // line. Just before this, a meter text containing the shared sample-peak sentence gets the
    // input wording when it starts with "IN" and the output wording otherwise. Any meter name
    // other than IN is therefore described as output.
    return s;
}
