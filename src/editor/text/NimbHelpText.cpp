/*
 * Holds the help and about texts as static English and Chinese string tables and turns them into
 * juce::String objects on request. Each help page is a file-local array of Entry triples;
 * nimbHelpItems maps a page number to one array, and toItems converts it entry by entry into a
 * fresh vector in array order. nimbAboutText and nimbAboutCloseTip assemble the about panel's
 * strings the same way and pick the platform line at compile time. Nothing is cached, so every
 * call rebuilds its strings from the literals. The page numbers line up one to one with the order
 * of nimbHelpNames.
 */
#include "NimbHelpText.h"

// All literals here are UTF-8 (the titles use "–", "·", "×", "→" and "−" too),
// so every one is read with fromUTF8.

const juce::StringArray nimbHelpNames {
    "Overview & routing", "Transform", "Space", "Motion / Flow / Follow", "Tone",
    "Shimmer & Drift", "Filter / Echo / Auto Pan", "Rhythm", "Presets & controls", "Freeze & export"
};

namespace
{
// One help item as raw pointers to string literals. The literals have static storage, so the
// pointers stay valid for the whole program and the struct owns nothing. Titles give the control
// name, then a slash and its range or subject; a middle dot joins several controls that share one
// entry.
struct Entry
{
    // There is one title for both languages, so headings stay in English even on the Chinese body.
    const char* title;
    // The two bodies are separate literals copied field by field, and nothing compares them, so an
    // edit to one language must be made by hand in the other.
    const char* english;
    const char* chinese;
};

// Page 0, six entries. Its Processed branch and Final output routing entries split the chain at
// Mix: wet-only stages before it, full-signal stages after it. The later pages each cover one
// stretch of that chain.
const Entry overview[] {
    { "What NIMB does",
      "NIMB turns what you play into a layered ambient cloud. It keeps a rolling four-second capture of the input, replays it as up to 32 overlapping fragments, sends them into a reverb that can carry a pitched glow, and blends the result with your dry signal.",
      "NIMB 會把你彈奏的聲音變成層層疊疊的氛圍。它隨時留著最近四秒的聲音，拆成最多 32 個重疊的小段重新播放，送進可以加上高音光澤的殘響，最後再和原音混合。" },
    { "Main controls",
      "Transform sets fragmentation; Space adds the room; Motion scales movement; Tone sets brightness; Mix balances dry and processed sound.",
      "Transform 把聲音拆成小段、疊成氛圍；Space 加殘響；Motion 決定變化有多明顯；Tone 調明暗；Mix 決定要保留多少原音。" },
    { "Processed branch",
      "The processed (wet) branch runs in this order: Transform fragments → pre-delay → Space reverb with Shimmer → Motion volume movement and Tone → Drift. The dry input stays separate until Mix blends the two.",
      "效果音依序經過：Transform 拆成小段 → Pre-delay → Space 殘響與 Shimmer → Motion 音量起伏與 Tone → Drift。原音一直分開走，直到 Mix 才把兩者混合。" },
    { "Final output routing",
      "After Mix, the full signal, dry part included, passes Filter → Echo → Auto Pan → Rhythm and then the Output trim. Bypass skips all of it, Output included, and plays the untouched input.",
      "Mix 之後，包含原音在內的完整訊號會依序經過 Filter → Echo → Auto Pan → Rhythm，最後是 Output 音量。Bypass 會略過這一切（包括 Output），直接播放未處理的原音。" },
    { "Refined / Original",
      "Refined is the current character: Transform and Mix are independent, Space is the new room with Swell and Ducking, Shimmer gains Silk, and Shape, Position, Preserve, Flow and Follow come alive. Original recalls the earlier sound with its simpler reverb. Switching cross-fades smoothly.",
      "Refined 是目前的聲音性格：Transform 和 Mix 各自獨立，Space 是新的空間殘響（含 Swell 與 Ducking），Shimmer 多了 Silk，Shape、Position、Preserve、Flow 和 Follow 也會作用。Original 重現較早的聲音和較簡單的殘響。切換時會平順交叉淡化。" },
    { "Navigation and activity",
      "Click an effect name to open details; Close details returns to the scenic view. Gold outline = selected panel; filled dot = active effect. White knob pointer = base value; teal arc = assigned modulation range; moving dot = current value.",
      "點效果名稱可打開細部設定，按 Close details 回到主畫面。金色外框表示你正在看的設定，實心點表示效果有作用。旋鈕白色指標是你設定的位置；青色弧線表示自動變化的範圍，小光點是現在實際的位置。" },
};

// Page 1, eight entries. The Refined start-up note is the first item of the page, ahead of the
// entry for the Transform control itself.
const Entry transform[] {
    { "Refined: smooth starts and replayed attacks",
      "In Refined mode the cloud waits until one fragment of audio has arrived and then fades in, so the first note you play is carried by the dry share of Mix. Fragments duck around the attacks they replay, and Preserve mixes fresh live attacks back in.",
      "Refined 模式下，效果音會等收到一個小段長度的聲音後才淡入，所以第一下主要由 Mix 保留的原音帶出。重新播放的小段遇到起音會自動退讓，新的起音則由 Preserve 補回來。" },
    { "Transform / 0–100%",
      "How far the sound is broken into fragments and layered into a cloud. Higher values give longer, denser and more abstract fragments. In Original mode Transform also scales how much processed sound Mix lets through.",
      "決定聲音被拆成小段、疊成氛圍的程度。數值越高，小段越長、越密，也越抽象。Original 模式中，Transform 也會影響 Mix 放進多少效果音。" },
    { "Fragment Size / 25–150%",
      "The length of each fragment relative to the length Transform sets. Shorter fragments soften recognisable repeats; longer ones keep more of the original phrase.",
      "每個小段的長度，以 Transform 決定的長度為基準。調短可以讓聽得出來的重複變柔和；調長會保留更多原本的樂句。" },
    { "Time Spread / 0–200%",
      "How far back in the four-second capture a fragment may start at random. Lower values keep the cloud close to what you just played and reduce echo-like scatter.",
      "每個小段可以從四秒錄音中多早的地方隨機開始。調低會讓聲音雲貼近剛剛彈的內容，減少像回音一樣的散布。" },
    { "Overlap / 50–150%",
      "How many fragments sound at once. Higher values produce a denser, more continuous cloud; lower values leave air between the fragments.",
      "同時發聲的小段有多少。調高會形成更密、更連續的聲音雲；調低則讓小段之間多一點空隙。" },
    { "Shape / 0–100%",
      "The envelope of each fragment, from soft and broad to focused and pointed. Refined mode only; Flow and Follow can move it through the Grain shape destination.",
      "每個小段的音量輪廓，從柔和寬鬆到集中尖銳。只在 Refined 模式作用；Flow 和 Follow 可以透過 Grain shape 目標自動改變它。" },
    { "Position / 0–100%",
      "Where fragments read from: 0% is the most recent audio, higher values explore older audio in the four-second capture. It also works while frozen. Refined mode only; Flow and Follow can move it.",
      "小段從哪裡取聲音：0% 是最新的聲音，往右會探索四秒錄音裡較早的部分。Freeze 時也能使用。只在 Refined 模式作用；Flow 和 Follow 可以自動改變它。" },
    { "Preserve / 0–100%",
      "Protects new foreground attacks: when a fresh attack arrives, the live attack is mixed back clearly while the reverb tails keep sounding. Slow swells do not trigger it, and it rests while frozen. The Protect meter shows it working. Refined mode only.",
      "保護新進來的起音：偵測到新的起音時，會把清楚的原始起音混回去，殘響尾韻照常延續。緩慢的漸強不會觸發，Freeze 時也不作用。面板上的 Protect 表會顯示它的動作。只在 Refined 模式作用。" },
};

// Page 2, nine entries. The Original-only Tail bias entry comes last, after all the Refined room
// controls.
const Entry space[] {
    { "Space / 0–100%",
      "The level of the reverb return that carries the cloud. In Refined mode zero removes the room, and Shimmer with it; in Original mode a little room always remains.",
      "承載聲音雲的殘響量。Refined 模式下調到 0 就沒有空間感，Shimmer 也會跟著消失；Original 模式則一直保留一點空間。" },
    { "Pre-delay / 0–250 ms",
      "Delays the reverb behind the notes, so the first attack stays separate from the room. Used in both modes.",
      "讓殘響比音符晚一點出現，讓第一下起音和空間分開。兩種模式都適用。" },
    { "Decay / 0.4–30 s",
      "Refined room: the nominal time for the low-frequency tail to fall by 60 dB. Damping makes the upper tail shorter.",
      "Refined 空間：低頻尾韻衰減 60 dB 的大約時間。Damping 會讓高頻尾韻比較短。" },
    { "Size / 0–100%",
      "The acoustic size of the room, from close to vast, independent of the decay time.",
      "空間的大小感，從貼近到遼闊，和殘響長度分開調整。" },
    { "Width / 0–150%",
      "Stereo width of the reverb return: 0% is mono, 100% natural, up to 150% extra wide. Flow and Follow can move it through the Space width destination.",
      "殘響的立體寬度：0% 是單聲道，100% 是自然寬度，最高 150% 更寬。Flow 和 Follow 可以透過 Space width 目標自動改變它。" },
    { "Damping / 800–18,000 Hz · Diffusion / 0–100%",
      "Damping darkens the tail by absorbing high frequencies inside the reverb. Diffusion spreads the reflections from open and distinct to dense and smooth.",
      "Damping 會在殘響內部吸收高頻，讓尾韻變暗。Diffusion 決定反射聲的擴散程度，從開闊清楚到綿密平滑。" },
    { "Swell / 0–1,500 ms",
      "Spreads the reverb's onset over time so the room blooms after each note, without resetting tails that are already sounding. The curve on the Swell / Duck tab shows the onset.",
      "讓殘響的起頭隨時間展開，每個音符之後空間慢慢綻放，已經在響的尾韻不會被重置。Swell / Duck 分頁上的曲線會顯示起頭的形狀。" },
    { "Ducking / 0–100% · Release / 30–3,000 ms",
      "Ducking lowers the reverb while the input is playing, making room for the performance; Release sets how quickly the tail returns between notes. The meter shows the current reduction in dB.",
      "Ducking 會在演奏時壓低殘響，把空間讓給演奏；Release 決定音符之間尾韻回來的速度。表上會顯示目前壓低了多少 dB。" },
    { "Original: Tail bias / −35 to +15%",
      "Original mode's reverb uses Tail bias instead of Decay: negative values shorten the tail, positive values lengthen it. It has no effect in Refined mode.",
      "Original 模式的殘響用 Tail bias 取代 Decay：負值讓尾韻變短，正值讓尾韻變長。Refined 模式下不作用。" },
};

// Page 3, ten entries. The Follow Depth example multiplies its three factors: 100% × 20% × 50% =
// 1.0 × 0.2 × 0.5 = 0.1, the 10% it states. Its Chinese body words the same example differently,
// so a change to these numbers has to be made in both strings.
const Entry motion[] {
    { "Motion / the master depth",
      "Motion scales every movement: the Volume breathing, both Flows and Follow. At 0% nothing moves, whatever the other depths are.",
      "Motion 決定所有變化的整體幅度，包括音量起伏、兩組 Flow 和 Follow。調到 0% 時，不論其他深度怎麼設，都不會有變化。" },
    { "Volume: Waveform · Free Rate · Phase",
      "A slow volume swell of the processed branch with five waveforms: Sine, Triangle, Rise, Fall and Square. Free Rate sets the speed when Sync is off, Start Phase the starting point, Stereo Phase offsets the right channel. Refined mode uses Volume Depth of it; Original breathes at full depth.",
      "效果音緩慢的音量起伏，有 Sine、Triangle、Rise、Fall、Square 五種波形。Free Rate 是關閉 Sync 時的速度，Start Phase 是波形的起點，Stereo Phase 讓右聲道錯開。Refined 模式依 Volume Depth 決定用多少；Original 則以完整深度起伏。" },
    { "Tempo Sync / shared behaviour",
      "With Sync on, a rate follows the DAW tempo through a note division (120 BPM until the host sends one). Synced Flows lock their phase to the song position while the transport plays and run freely when it stops. The free rate applies while Sync is off.",
      "打開 Sync 時，速度會依音符長度跟隨 DAW 的 BPM（還沒收到時用 120）。播放中同步的 Flow 會對齊歌曲位置，停止播放時則自由運行。關閉 Sync 時使用自由速度。" },
    { "Flow I / Flow II",
      "Two slow modulators for Refined mode, each with its own destination, wave (Sine, Triangle or Wander), free rate or synced division, and a depth from −100% to +100%. Wander glides smoothly between random values.",
      "兩組緩慢的自動變化，用於 Refined 模式。各自有目標、波形（Sine、Triangle 或 Wander）、自由速度或同步的音符長度，以及 −100% 到 +100% 的深度。Wander 會在隨機數值之間平順滑動。" },
    { "Destination / what moves",
      "Each Flow and Follow moves one setting: Position, Grain shape, Tone, Shimmer, Drift or Space width; Off disconnects it. A new destination fades in while the old one fades out. View target opens the panel that shows it.",
      "每組 Flow 和 Follow 會自動改變一個設定：Position、Grain shape、Tone、Shimmer、Drift 或 Space width；Off 就是關閉。換目標時，新的會淡入、舊的淡出。按 View target 可打開顯示它的面板。" },
    { "Follow / input dynamics, not tempo",
      "Follow reacts to how hard you play, not to the tempo: an envelope of the input level moves its destination. Louder playing moves it further; a negative depth moves it the other way.",
      "Follow 反應的是你演奏的強弱，不是速度：它跟著輸入音量的包絡去改變目標。彈得越大聲，變化越多；負的深度會往反方向變化。" },
    { "Follow Depth = Depth × Motion × Input follow",
      "Depth 100% does not override Motion. Example: Depth 100%, Motion 20%, Input follow 50% gives 10% modulation before the destination's scaling and limits. The panel shows the maximum depth and current contribution.",
      "Follow 的力度還會受 Motion 和演奏強弱影響。例如 Depth 100%、Motion 20%，Input follow 只有一半時，變化量約為 10%，之後還要看所選效果的範圍。想讓 Follow 更明顯，Motion 也要開夠大；面板會顯示最大與當下的變化量。" },
    { "Attack / 1–200 ms · Release / 30–3,000 ms",
      "Attack sets how quickly Follow responds to a new note; Release how slowly the movement settles after it.",
      "Attack 決定 Follow 對新音符反應多快；Release 決定音符之後變化回落得多慢。" },
    { "Sensitivity / −24 to +24 dB",
      "Raises or lowers the input level that Follow hears, so quiet sources can still drive it. The sound itself does not get louder.",
      "調整 Follow 聽到的輸入音量，讓小聲的音源也能推動它；聲音本身不會變大聲。" },
    { "Limits, scaling and combined routes",
      "Every destination stays inside its own range. Tone moves by 0.65 of the modulation, Shimmer by 0.6, Drift by 20 cents per 100%; Position, Grain shape and Space width move one to one. Two routes on one destination add up. Flows and Follow act only in Refined mode with the wet sound audible.",
      "每個目標都會限制在自己的範圍內。Tone 以 0.65 倍、Shimmer 以 0.6 倍變化，Drift 每 100% 對應 20 cents；Position、Grain shape 和 Space width 則一比一。兩組設定指向同一目標時會相加。Flow 和 Follow 只在 Refined 模式、而且聽得到效果音時作用。" },
};

// Page 4, four entries, the shortest page.
const Entry tone[] {
    { "Tone / 0–100%",
      "The brightness of the processed branch, from dark to bright. Flow and Follow can move it.",
      "效果音的明暗，從暗到亮。Flow 和 Follow 可以自動改變它。" },
    { "Low Cut / 20–2,500 Hz",
      "Removes low frequencies from the processed branch, keeping the cloud free of rumble and mud. The dry signal is not affected.",
      "去除效果音裡的低頻，讓聲音雲不會混濁。原音不受影響。" },
    { "High-cut ceiling / 400–20,000 Hz",
      "The upper limit of the processed branch. Tone sets the brightness below this ceiling; lower it to tame harsh highs.",
      "效果音最高頻率的上限。Tone 在這個上限之下調整明暗；調低上限可以收斂刺耳的高頻。" },
    { "Saturation / 0–18 dB",
      "Drives the processed branch into soft saturation for warmth and density. 0 dB stays clean.",
      "讓效果音進入柔和的飽和，增加溫暖與厚度。0 dB 就是乾淨不失真。" },
};

// Page 5, six entries: four for Shimmer, then two for Drift. This is the same order as pitchView
// in NimbViewState, where 0 is Shimmer and 1 is Drift.
const Entry shimmerDrift[] {
    { "Shimmer Amount / 0–100%",
      "A soft pitch-shifted glow on the reverb return only; the dry sound and the fragments are not pitched. It needs Space above zero. Flow and Follow can move it.",
      "只加在殘響上的柔和移調光澤，原音和小段本身不會被移調。Space 要大於 0 才聽得到。Flow 和 Follow 可以自動改變它。" },
    { "Interval / +7, +12 or +19 semitones",
      "The pitch step of the glow: a fifth, an octave, or an octave plus a fifth. With Feedback, each pass climbs by the interval again.",
      "光澤的音程：五度、八度或八度加五度。有 Feedback 時，每次循環都會再往上移一次。" },
    { "Feedback / 0–70% · Damping / 800–12,000 Hz",
      "Feedback regenerates the pitched cloud, bounded at 70% so it stays stable; Damping softens the high frequencies inside the shimmer loop.",
      "Feedback 讓光澤不斷再生，上限 70% 以保持穩定；Damping 會柔化光澤迴圈裡的高頻。" },
    { "Silk / 0–100% · Low Cut / 80–1,200 Hz",
      "Refined mode only. Silk softens upper harmonics and spreads the pitched return into a diffuse glow; Low Cut removes low-frequency buildup before the pitch shift.",
      "只在 Refined 模式作用。Silk 會柔化高頻泛音，把移調後的殘響散成柔和的光暈；Low Cut 會在移調前先去除低頻堆積。" },
    { "Drift Depth / 0–30 cents",
      "A slow pitch wander of the processed branch, in cents. Zero bypasses the stage completely. Flow and Follow can add up to 20 cents more.",
      "讓效果音的音高緩慢飄移，單位是 cents。調到 0 就完全不作用。Flow 和 Follow 最多可以再加 20 cents。" },
    { "Rate / 0.05–2 Hz · Wander / 0–100% · Stereo / 0–100%",
      "Rate sets the speed of the wander. Wander blends a regular wave into an organic, multi-wave movement. Stereo lets the left and right channels drift differently.",
      "Rate 決定飄移的速度。Wander 讓規律的波形漸漸變成自然的多重飄移。Stereo 讓左右聲道飄移得不一樣。" },
};

// Page 6, seven entries. A shared entry comes first, then Filter, Echo and Auto Pan in the
// processing order that entry states, which is also finalView's order 0, 1, 2 in NimbViewState.
// This page writes the chain with > where page 0 uses →.
const Entry finalEffects[] {
    { "On / Sync / note division",
      "Each final effect has its own On switch (a 50 ms fade), a Sync switch and a note division. They process the full signal after Mix, dry part included, in the order Filter > Echo > Auto Pan > Rhythm.",
      "每個最後的效果都有自己的開關（50 ms 淡入淡出）、Sync 開關和音符長度。它們作用在 Mix 之後的完整訊號上（包含原音），順序是 Filter > Echo > Auto Pan > Rhythm。" },
    { "Filter Type · Cutoff / 20–20,000 Hz",
      "A resonant low-pass or high-pass filter. Cutoff sets the frequency where it starts to act.",
      "可選低通或高通的共振濾波器。Cutoff 決定它從哪個頻率開始作用。" },
    { "Filter Resonance / Q 0.5–4 · Depth / 0–4 octaves",
      "Resonance emphasises the cutoff. Depth swings the cutoff with a sine wave by up to four octaves, at the free rate or the synced division.",
      "Resonance 會強調截止頻率附近的聲音。Depth 用正弦波讓截止頻率擺動，最多四個八度，速度依自由速度或同步的音符長度。" },
    { "Echo Time / 20–2,000 ms · Sync",
      "The delay time, free or synced to a note division. Time changes glide smoothly instead of jumping.",
      "回音的延遲時間，可以自由設定或同步音符長度。改變時間時會平滑滑動，不會跳動。" },
    { "Echo Feedback / 0–80% · Damping / 500–12,000 Hz",
      "Feedback sets how long the repeats continue, with soft saturation in the loop; Damping darkens each repeat.",
      "Feedback 決定回音延續多久，迴圈裡帶有柔和的飽和；Damping 讓每次重複越來越暗。" },
    { "Echo Mix / 0–100% · Ping Pong",
      "Mix balances the incoming signal and the echoes. Ping Pong alternates the repeats between left and right.",
      "Mix 決定進來的訊號和回音的比例。Ping Pong 讓回音在左右聲道之間輪流出現。" },
    { "Auto Pan Rate / 0.02–10 Hz · Width / 0–100% · Shape",
      "Moves the sound between left and right with a sine or triangle wave. Width sets how far it travels; zero stays centred.",
      "用正弦或三角波讓聲音在左右之間移動。Width 決定移動多遠；0 就維持在中間。" },
};

// Page 7, six entries. Rhythm has a page of its own, just as NimbViewState tracks it with
// rhythmOpen apart from finalView.
const Entry rhythm[] {
    { "Rhythm / the last effect",
      "Rhythm is the last effect before Output. It shapes the full signal, dry sound and reverb included, in one of three modes: Tremolo, Repeat or Gate. Mode changes cross-fade.",
      "Rhythm 是 Output 之前的最後一個效果，作用在包含原音和殘響的完整訊號上，有 Tremolo、Repeat、Gate 三種模式。切換模式時會平順交叉淡化。" },
    { "Tremolo / Waveform",
      "Tremolo moves the volume in time with a Sine, Triangle or Soft Square wave.",
      "Tremolo 依 Sine、Triangle 或 Soft Square 波形，有節奏地改變音量。" },
    { "Repeat / Repeats 2–16",
      "Repeat captures the last cycle of audio as a slice and plays it again for the chosen number of cycles before capturing a fresh one.",
      "Repeat 會把上一個循環的聲音擷取成片段，重複指定的次數後，再擷取新的片段。" },
    { "Pitch Lock / Repeat only",
      "Repeats at the original playback speed with a capture of at least 200 ms, which reduces the pitched resonance of very short loops. Very fast gating can still colour the sound.",
      "以原本的播放速度重複，至少擷取 200 ms，可減少極短循環產生的音高共鳴；非常快的切分仍可能讓聲音變色。" },
    { "Gate / Gate Length 5–100% · Edge 0.05–20 ms",
      "Gate lets the signal through for part of each cycle. Gate Length sets the open portion; Edge smooths each slice edge to avoid clicks.",
      "Gate 在每個循環中只讓一部分聲音通過。Gate Length 決定通過的比例；Edge 讓每個片段的邊緣平滑，避免爆音。" },
    { "Depth / 0–100% · Free Rate / 0.1–200 Hz · Sync",
      "Depth blends the rhythm with the incoming sound. The cycle runs at the free rate, or follows the DAW tempo through a note division when Sync is on.",
      "Depth 決定節奏效果和進來聲音的比例。循環速度可用自由頻率；打開 Sync 時則依音符長度跟隨 DAW 速度。" },
};

// Page 8, nine entries. The meter entry restates what NimbStereoMeter does: a -60 to 0 dBFS scale
// from proportion, a hold of holdSeconds (1.0), a clip lamp of clipSeconds (3.0), and the same
// not-LUFS note as that meter's tooltip. Changing those constants leaves this text stale.
const Entry presets[] {
    { "Preset browser / search, category and stars",
      "Click the preset name to open the browser. Search by name, instrument or mood, filter by category or Favourites, and click a star to mark a favourite. Favourites are kept for your user account.",
      "點 preset 名稱可打開瀏覽器。可以依名稱、樂器或氛圍搜尋，用分類或 Favourites 篩選，點星號加入最愛；最愛會替你的使用者帳號保存。" },
    { "Load selected / previous and next arrows",
      "Double-click a row, press Return or click Load selected to load it. The arrows beside the name step through the whole list in menu order and wrap around at both ends.",
      "雙擊一列、按 Return 或按 Load selected 即可載入。名稱兩旁的箭頭會依清單順序切換，到頭尾會循環。" },
    { "Factory families / user Save and Load",
      "30 factory presets in six groups, built on the Veil, Pulse and Abyss families: starting points to adjust to your recording. Save... writes your own .nimbpreset file, held Freeze audio included; Load... opens one. * marks unsaved changes.",
      "30 個原廠 preset 分成六組，建立在 Veil、Pulse、Abyss 三種基礎上，可以當作起點，再依你的錄音調整。Save... 會把設定（包含 Freeze 留住的聲音）存成 .nimbpreset 檔；Load... 可開啟檔案。* 表示有還沒儲存的變更。" },
    { "Undo / Redo · A / B · Copy",
      "Undo and Redo step through control gestures, preset changes and A/B switches (up to 100 steps), separate from the DAW's undo. A and B hold two complete sounds, held audio included; A > B copies the active slot to the other one.",
      "Undo 和 Redo 可復原或重做旋鈕操作、preset 變更和 A/B 切換（最多 100 步），和 DAW 的復原分開。A 和 B 各保存一組完整的聲音（包含留住的聲音）；A > B 會把目前這格複製到另一格。" },
    { "Mix Lock",
      "Keeps the current Mix when you load presets or switch between A and B, so the dry balance of your track stays where you set it.",
      "載入 preset 或切換 A/B 時保持目前的 Mix，讓音軌的原音比例維持在你設定的位置。" },
    { "Bypass · Wet solo · Output / −24 to +6 dB",
      "Bypass compares with the untouched input at unity gain, skipping every effect and Output, with a smooth transition. Wet solo plays the processed branch at 100% wet with the final effects still on. Output trims the final level.",
      "Bypass 用相同音量和未處理的原音比較，略過所有效果和 Output，並平順切換。Wet solo 只播放 100% 效果音，最後的效果仍然作用。Output 微調最後的音量。" },
    { "Level match / Learn",
      "Level match learns three seconds of active playing, then holds an RMS gain compensation for the current A/B slot, limited to ±12 dB and the measured peak headroom; silence and tails are left out. Press Learn to relearn after changing the sound. This is not LUFS matching.",
      "Level match 會學習 3 秒的實際演奏，之後為目前的 A/B 格保持 RMS 音量補償，最多 ±12 dB，也不超過量到的峰值餘裕；靜音和尾韻不列入。改過聲音後按 Learn 重新學習。這不是 LUFS 響度匹配。" },
    { "Stereo IN / OUT meters",
      "Sample-peak meters for the input and the final output, left and right, from −60 to 0 dBFS. The marker holds a peak for one second; the red lamp stays lit for three seconds after a full-scale sample. They are not LUFS or true-peak meters.",
      "輸入和最後輸出的峰值表，L／R 分別是左／右聲道，範圍 −60 到 0 dBFS。標記會把最高位置留住一秒；樣本達到滿刻度時，紅燈會亮三秒。這不是 LUFS 或 true-peak 表。" },
    { "Editing, resizing and the help button",
      "Drag a knob up, down or sideways; double-click or Alt-click resets it; or type a value into its box. The size menu (85–150%) is saved as your default and with the project. The circled ? opens this help; Escape or Close hides it.",
      "上下或左右拖曳旋鈕即可調整，雙擊或 Alt＋點擊可回到預設值，也可以直接在數值框輸入。介面大小（85–150%）會記成你的預設，也會存進專案。右上角的圓圈問號會打開這份說明，按 Escape 或 Close 關閉。" },
};

// Page 9, five entries, reached through the switch's default branch. The export entry's 20 seconds
// is the sum of the 8 s held and the up to 12 s of tail it describes.
const Entry freezeExport[] {
    { "Freeze / ARMED → HELD",
      "Press Freeze during playback to hold the available capture, up to four seconds. ARMED waits for audio; HELD confirms capture. You can continue shaping the held source. Release Freeze to resume live capture and let existing tails decay.",
      "播放時按 Freeze，可留住當下最多四秒的聲音，繼續調成你想要的氛圍。ARMED 表示還在等聲音，HELD 表示已留住。解除 Freeze 就回到目前的演奏，原本尾韻會自然消失。" },
    { "Saved source and restored tails",
      "The held audio is saved with the DAW project, in your user presets and in the Undo and A/B snapshots. Loading any of them restores the held moment, and the cloud and its tails grow again from the same source.",
      "留住的聲音會跟著 DAW 專案、自己儲存的 preset，以及 Undo 與 A/B 一起保存。載入其中任何一個都會還原當時留住的聲音，聲音雲和尾韻會從同一段聲音重新長出來。" },
    { "Export scene / capture first",
      "Export scene becomes available once Freeze holds audio. The render runs offline in a private copy of the plug-in, so playback is not disturbed; pick the file in the save dialog (default name Nimb Scene.wav).",
      "要先用 Freeze 留住聲音，才能使用 Export scene。匯出會在外掛的獨立副本中離線進行，不影響播放；在存檔視窗選擇檔案（預設檔名 Nimb Scene.wav）。" },
    { "Twenty seconds: 8 s held + up to 12 s tail",
      "The file is 20 seconds long: Freeze is held for the first 8 seconds, then released so the natural tail can ring out for up to 12 seconds. The sound may fade before the file ends.",
      "檔案長度是 20 秒：前 8 秒保持 Freeze，之後解除，讓自然尾韻最多延續 12 秒。聲音可能在檔案結束前就淡出。" },
    { "Export format and signal",
      "48 kHz / 24-bit stereo WAV, using the processed branch plus Final Effects and Output. The dry Mix portion is not exported. Uses the latest received DAW BPM, or 120 BPM if none has arrived. Peaks above 0.98 are reduced; quiet files are not boosted automatically.",
      "匯出為 48 kHz／24-bit 立體聲 WAV，包含效果音、最後的效果和 Output 音量，不包含 Mix 裡保留的原音。速度沿用最後收到的 DAW BPM，沒有收到就用 120。太大的峰值會稍微降低，較小聲的檔案不會自動放大。" },
};

// Converts one page. Taking the array by reference lets the template deduce N, so reserve
// allocates exactly one slot per entry; the motion array, for example, gives N = 10 and ten items.
template <size_t N>
std::vector<NimbHelpItem> toItems (const Entry (&entries)[N])
{
    std::vector<NimbHelpItem> items;
    items.reserve (N);
    // Every field goes through fromUTF8 on its own, creating new String objects on each call, and
    // the vector keeps the array's order.
    for (const auto& e : entries)
        items.push_back ({ juce::String::fromUTF8 (e.title),
                           juce::String::fromUTF8 (e.english),
                           juce::String::fromUTF8 (e.chinese) });
    return items;
}
} // namespace

// Returns a new vector for one help page, so each caller gets its own copy to keep or change.
std::vector<NimbHelpItem> nimbHelpItems (int page)
{
    // Cases 0 to 8 each pick one array. The default branch serves page 9 and also any other value,
    // so -1 or 10 gives the Freeze & export page rather than an empty list.
    switch (page)
    {
        // Each case converts its page at call time, so repeated calls for the same page redo the
        // same conversions.
        case 0: return toItems (overview);
        case 1: return toItems (transform);
        case 2: return toItems (space);
        case 3: return toItems (motion);
        case 4: return toItems (tone);
        case 5: return toItems (shimmerDrift);
        case 6: return toItems (finalEffects);
        case 7: return toItems (rhythm);
        case 8: return toItems (presets);
        default: return toItems (freezeExport);
    }
}

// Fills a fresh NimbAboutText on each call. The ASCII-only fields take plain literals, which
// juce::String's const char* constructor is meant for. The Chinese fields go through fromUTF8, and
// a non-ASCII character added to any other field would need the same.
NimbAboutText nimbAboutText()
{
    // Default-constructed first, so any field not set below keeps NimbAboutText's default value.
    NimbAboutText t;
    t.title = "NIMB";
    // A literal kept by hand; nothing in this function derives it from the build.
    t.version = "Veltra Audio / Version 0.12.10";
    t.english = "An atmosphere effect for turning your sound into nimb, movement and space.";
    t.chinese = juce::String::fromUTF8 ("把你播放的聲音變成雲霧般的氛圍，加入流動與空間感。");
   #if JUCE_MAC
    t.platform = "macOS / Audio Unit / VST3";
   #elif JUCE_LINUX
    t.platform = "Linux / VST3 / LV2 / Standalone";
   #elif JUCE_WINDOWS
    t.platform = "Windows / VST3 / LV2 / Standalone";
   #else
    t.platform = "VST3 / Standalone";
   #endif
    // Points to the same circled ? button that the last entry on page 8 describes.
    t.helpEnglish = "Need help with a control? Open the circled ? in the header.";
    t.helpChinese = juce::String::fromUTF8 ("想知道旋鈕怎麼用，請點右上角的圓圈問號。");
    return t;
}

juce::String nimbAboutCloseTip()
{
    // Two lines joined by a newline, English first. Wrapping the first literal in juce::String
    // makes each + a String operation, since two bare literals cannot be added in C++.
    return juce::String ("Close product information.") + "\n"
         + juce::String::fromUTF8 ("關閉產品資訊，回到主畫面。");
}
